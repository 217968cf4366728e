/*
 * Turns scene and prefab JSON into live objects, and live objects back into JSON. Builder walks an
 * entry recursively, making the object first and then applying its fields, components, children
 * and overrides; most bad input is reported through the LoadContext and skipped, so the rest of
 * the file still loads. Work the context defers runs once the whole tree exists. Each prefab is
 * built with a context of its own, nested inside the build that asked for it. Saving goes the
 * other way and writes entries in the shape Builder reads.
 */
#include "platform/core/scene_loader.h"

#include "platform/core/asset_database.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"

namespace mw {
namespace {

using nlohmann::json;
// A builder at depth 0 builds its first nested prefab at depth 1, and one at depth 16 refuses to
// go further. This is what ends a prefab that contains itself.
constexpr int kMaxPrefabDepth = 16;

// Builds the entries of one file. Everything it reads shares one LoadContext, whose location is
// mutable state: a method sets it before reporting, because the calls before it may have left it
// on another object.
class Builder {
  public:
    Builder(Engine& engine, LoadContext& ctx, int depth = 0) : _engine(engine), _ctx(ctx), _depth(depth) {}

    // The order matters: each step may rely on what the earlier ones made. Returns null only when
    // the entry is not an object; other mistakes are reported and the object is still returned.
    // `where` is the parent's path, empty for a root.
    SceneObject* Build(const json& entry, Transform* parent, Scene& scene, const std::string& where) {
        if (!entry.is_object()) {
            _ctx.location = where;
            _ctx.Error("", "an object entry must be a JSON object");
            return nullptr;
        }
        SceneObject* o = nullptr;
        if (auto it = entry.find("prefab"); it != entry.end()) {
            o = BuildPrefabInstance(*it, parent, scene, where);
        }
        // A prefab that can't be built falls back to a plain object, so the entry's own fields,
        // components and children still have somewhere to go.
        if (!o) o = CreatePlain(entry, parent, scene, where);
        const std::string path = where.empty() ? o->Name() : where + "/" + o->Name();
        ApplyObjectFields(*o, entry, path);
        AddComponents(*o, entry, path);
        if (auto it = entry.find("children"); it != entry.end()) {
            if (!it->is_array()) {
                _ctx.location = path;
                _ctx.Error("children", "expected an array");
            } else {
                // On a prefab instance these children join the ones the prefab already brought.
                for (const json& child : *it) Build(child, &o->GetTransform(), scene, path);
            }
        }
        // Runs after the children are built, so an override path can name a child from the prefab
        // or one listed in this entry.
        if (auto it = entry.find("overrides"); it != entry.end()) ApplyOverrides(*o, *it, path);
        // Comes last, so the entry's own "active" wins over one that the overrides set on the root
        // path "".
        if (auto it = entry.find("active"); it != entry.end()) {
            if (it->is_boolean()) {
                o->SetActive(it->get<bool>());
            } else {
                _ctx.location = path;
                _ctx.Error("active", "expected a bool");
            }
        }
        return o;
    }

  private:
    // The transform has to be chosen before the object exists, since it is handed over at
    // creation. A missing or non-string name gives "Object".
    SceneObject* CreatePlain(const json& entry, Transform* parent, Scene& scene, const std::string& where) {
        std::string name = "Object";
        if (auto it = entry.find("name"); it != entry.end() && it->is_string()) name = it->get<std::string>();
        std::unique_ptr<Transform> transform;
        const json* transformFields = nullptr;
        if (auto it = entry.find("transform"); it != entry.end() && it->is_object()) {
            transformFields = &*it;
            if (auto t = it->find("type"); t != it->end() && t->is_string()) {
                const TypeInfo* info = TypeRegistry::Global().Find(t->get<std::string>());
                std::unique_ptr<Component> made =
                    info && info->createComponent ? info->createComponent() : nullptr;
                // Ownership passes to `transform` only when the cast succeeds; otherwise `made`
                // still owns the component and deletes it at the end of the block.
                if (auto* asTransform = dynamic_cast<Transform*>(made.get())) {
                    made.release();
                    transform.reset(asTransform);
                } else {
                    _ctx.location = where.empty() ? name : where + "/" + name;
                    _ctx.Error("transform", "\"" + t->get<std::string>() + "\" is not a transform type");
                }
            }
        }
        // Covers an entry without a "transform" block, a block without a type, and a type that was
        // refused.
        if (!transform) transform = std::make_unique<Transform>();
        SceneObject& o = _engine.CreateObjectWith(name, parent, &scene, std::move(transform));
        if (transformFields) {
            // Looks up the type the object really got, not the one asked for, so the field table
            // matches the object even after the fallback to a plain Transform.
            const TypeInfo* info = TypeRegistry::Global().Find(o.GetTransform().TypeName());
            if (info) {
                _ctx.location = (where.empty() ? name : where + "/" + name) + "." + info->name;
                ReadFields(info->fields, info->fromBase(static_cast<Component*>(&o.GetTransform())),
                           *transformFields, _ctx, {"type"});
            }
        }
        return &o;
    }

    // Returns null after reporting the reason, which makes Build create a plain object instead.
    SceneObject* BuildPrefabInstance(const json& ref, Transform* parent, Scene& scene,
                                     const std::string& where) {
        _ctx.location = where;
        if (!ref.is_string()) {
            _ctx.Error("prefab", "expected a path string");
            return nullptr;
        }
        if (_depth >= kMaxPrefabDepth) {
            _ctx.Error("prefab", "authored objects nest too deep (does one contain itself?)");
            return nullptr;
        }
        PrefabRef prefab = _engine.Assets().LoadPrefab(ref.get<std::string>());
        if (!prefab) {
            _ctx.Error("prefab", "cannot load authored object \"" + ref.get<std::string>() + "\"");
            return nullptr;
        }
        return BuildPrefabTree(_engine, *prefab, parent, scene, _depth + 1);
    }

  public:
    // Builds the authored object's own tree; its references resolve inside it.
    static SceneObject* BuildPrefabTree(Engine& engine, const Prefab& prefab, Transform* parent, Scene& scene,
                                        int depth) {
        // The prefab's own context makes errors name the prefab file and keeps its deferred work
        // apart from that of the enclosing file.
        LoadContext inner(prefab.Path() + ".prefab.json", &engine.Assets());
        Builder b(engine, inner, depth);
        SceneObject* o = b.Build(prefab.Root(), parent, scene, "");
        // Must be set before RunDeferred, and can't be set earlier because the root did not exist.
        // On a failed build it stays unset.
        if (o) inner.refRoot = &o->GetTransform();
        inner.RunDeferred();
        return o;
    }

  private:
    // A key that is absent leaves the object's value alone, so this serves both a full entry and
    // the one-key entries that ApplyOverrides passes in.
    void ApplyObjectFields(SceneObject& o, const json& entry, const std::string& path) {
        _ctx.location = path;
        if (auto it = entry.find("name"); it != entry.end()) {
            if (it->is_string())
                o.SetName(it->get<std::string>());
            else
                _ctx.Error("name", "expected a string");
        }
        if (auto it = entry.find("tag"); it != entry.end()) {
            if (it->is_string())
                o.SetTag(it->get<std::string>());
            else
                _ctx.Error("tag", "expected a string");
        }
        if (auto it = entry.find("layer"); it != entry.end()) {
            const std::optional<int> layer = CheckedNumber<int>(*it);
            // An empty result from the number check and an out-of-range value end in the same
            // error: 31 is accepted, 32 and -1 are not.
            if (layer && *layer >= 0 && *layer < 32)
                o.SetLayer(*layer);
            else
                _ctx.Error("layer", "expected an integer 0..31");
        }
        Transform& t = o.GetTransform();
        if (auto it = entry.find("position"); it != entry.end()) {
            // Starts from the current value, which on a prefab instance is the one the prefab gave
            // it.
            glm::vec3 v = t.LocalPosition();
            ReadInto(v, *it, "position");
            t.SetLocalPosition(v);
        }
        if (auto it = entry.find("rotation"); it != entry.end()) {
            glm::quat q = t.LocalRotation();
            ReadInto(q, *it, "rotation");
            t.SetLocalRotation(q);
        }
        if (auto it = entry.find("scale"); it != entry.end()) {
            glm::vec3 v = t.LocalScale();
            ReadInto(v, *it, "scale");
            t.SetLocalScale(v);
        }
    }

    // Turns a FieldError into a report under the field's name, so one malformed vector doesn't
    // abandon the rest of the load.
    template <class V>
    void ReadInto(V& v, const json& j, const char* field) {
        try {
            FieldCodec<V>::Read(v, j, _ctx);
        } catch (const FieldError& e) {
            _ctx.Error(field, e.what());
        }
    }

    // Each bad element is reported by its index, such as components[2], and skipped; the others
    // are still attached. On a prefab instance this adds components beside the prefab's own, while
    // changing an existing one is the job of ApplyOverrides.
    void AddComponents(SceneObject& o, const json& entry, const std::string& path) {
        auto it = entry.find("components");
        if (it == entry.end()) return;
        _ctx.location = path;
        if (!it->is_array()) {
            _ctx.Error("components", "expected an array");
            return;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& c = (*it)[i];
            // Set again on each pass, because ApplyComponentFields moved the location to the
            // previous component.
            _ctx.location = path;
            const std::string slot = "components[" + std::to_string(i) + "]";
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                _ctx.Error(slot, "expected {\"type\": \"ComponentType\", ...fields}");
                continue;
            }
            const std::string type = c["type"].get<std::string>();
            const TypeInfo* info = TypeRegistry::Global().Find(type);
            if (!info || info->kind != TypeKind::Component || !info->createComponent) {
                _ctx.Error(slot, "unknown component type \"" + type + "\"");
                continue;
            }
            // The object already received its transform when it was created.
            if (info->isTransform) {
                _ctx.Error(slot, "transforms go in \"transform\", not in \"components\"");
                continue;
            }
            // Attached before its fields are read, so the component already belongs to its object
            // when the setters run.
            Component& comp = o.Attach(info->createComponent());
            ApplyComponentFields(comp, *info, c, path);
        }
    }

    // Shared by new components and overrides. "enabled" goes through SetEnabled here instead of
    // the type's field table. Errors are located as object path, dot, type: "Root/Door" with type
    // "Mover" reads "Root/Door.Mover".
    void ApplyComponentFields(Component& comp, const TypeInfo& info, const json& fields,
                              const std::string& path) {
        _ctx.location = path + "." + info.name;
        if (auto e = fields.find("enabled"); e != fields.end()) {
            if (e->is_boolean())
                comp.SetEnabled(e->get<bool>());
            else
                _ctx.Error("enabled", "expected a bool");
        }
        ReadFields(info.fields, info.fromBase(&comp), fields, _ctx, {"type", "enabled"});
    }

    // {"Child/Path": {"ComponentType": {fields}, "active": false, "name": "..."}}; "" is the root.
    void ApplyOverrides(SceneObject& root, const json& overrides, const std::string& path) {
        _ctx.location = path;
        if (!overrides.is_object()) {
            _ctx.Error("overrides", "expected an object of paths");
            return;
        }
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            SceneObject* target = &root;
            if (!it.key().empty()) {
                Transform* t = root.GetTransform().Find(it.key());
                target = t ? &t->Owner() : nullptr;
            }
            // With path "Root/Lamp", the key "" gives "Root/Lamp" and the key "Bulb" gives
            // "Root/Lamp/Bulb".
            const std::string where = path + (it.key().empty() ? "" : "/" + it.key());
            _ctx.location = path;
            if (!target) {
                _ctx.Error("overrides", "no child \"" + it.key() + "\"");
                continue;
            }
            if (!it.value().is_object()) {
                _ctx.Error("overrides." + it.key(), "expected an object");
                continue;
            }
            for (auto f = it.value().begin(); f != it.value().end(); ++f) {
                if (f.key() == "active") {
                    if (f.value().is_boolean()) target->SetActive(f.value().get<bool>());
                    continue;
                }
                if (f.key() == "name" || f.key() == "position" || f.key() == "rotation" ||
                    f.key() == "scale" || f.key() == "tag" || f.key() == "layer") {
                    // Wraps the single key and value as a small entry, so overrides pass the same
                    // checks as authored fields.
                    ApplyObjectFields(*target, json{{f.key(), f.value()}}, where);
                    continue;
                }
                Component* comp = nullptr;
                if (f.key() == target->GetTransform().TypeName()) comp = &target->GetTransform();
                // The transform is tried first, and the test on comp keeps the first match: with
                // two components of the same type, the override reaches the earlier one.
                for (auto& c : target->Components())
                    if (!comp && f.key() == c->TypeName()) comp = c.get();
                const TypeInfo* info = TypeRegistry::Global().Find(f.key());
                if (!comp || !info) {
                    _ctx.location = where;
                    _ctx.Error("overrides", "no component \"" + f.key() + "\" to override");
                    continue;
                }
                ApplyComponentFields(*comp, *info, f.value(), where);
            }
        }
    }

    Engine& _engine;
    LoadContext& _ctx;
    // Prefab levels below the starting point: 0 for the scene file or the instantiated prefab, one
    // more for each prefab inside.
    int _depth;
};

// Writes the entry Build would read back, leaving out values that match a new object's: active,
// "Untagged", layer 0. No "prefab" key is written, so an instance is saved as its full tree of
// plain objects.
json SaveObject(const SceneObject& o, SaveContext& s) {
    json entry = {{"name", o.Name()}};
    if (!o.ActiveSelf()) entry["active"] = false;
    if (o.Tag() != "Untagged") entry["tag"] = o.Tag();
    if (o.Layer() != 0) entry["layer"] = o.Layer();
    const Transform& t = o.GetTransform();
    entry["position"] = FieldCodec<glm::vec3>::Write(t.LocalPosition(), s);
    entry["rotation"] = FieldCodec<glm::quat>::Write(t.LocalRotation(), s);
    entry["scale"] = FieldCodec<glm::vec3>::Write(t.LocalScale(), s);
    // A plain Transform needs no block of its own, since CreatePlain makes one by default.
    if (std::string_view(t.TypeName()) != Transform::kTypeName) {
        if (const TypeInfo* info = TypeRegistry::Global().Find(t.TypeName())) {
            json tf = WriteFields(info->fields, info->fromBase(const_cast<Transform*>(&t)), s);
            // These three are already on the entry itself, which Build applies after the
            // "transform" block.
            tf.erase("position");
            tf.erase("rotation");
            tf.erase("scale");
            tf["type"] = info->name;
            entry["transform"] = tf;
        }
    }
    json comps = json::array();
    for (auto& c : o.Components()) {
        // The transform has been written above, and AddComponents would refuse it in this list.
        if (c.get() == &t) continue;
        const TypeInfo* info = TypeRegistry::Global().Find(c->TypeName());
        // Without a registered type there is no field table to write from, and loading could not
        // create the component either.
        if (!info) continue;
        json cj = WriteFields(info->fields, info->fromBase(c.get()), s);
        cj["type"] = info->name;
        if (!c->Enabled()) cj["enabled"] = false;
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) entry["components"] = std::move(comps);
    json children = json::array();
    // Recurses in child order, which Build follows when it recreates them.
    for (Transform* child : t.Children()) children.push_back(SaveObject(child->Owner(), s));
    if (!children.empty()) entry["children"] = std::move(children);
    return entry;
}

}  // namespace

// `path` comes without its extension: "scenes/level_01" reads "scenes/level_01.scene.json".
// Returns false when the document can't be read.
bool SceneLoader::LoadInto(Engine& engine, Scene& scene, const std::string& path) {
    auto doc = engine.Assets().ReadJson(path + ".scene.json");
    if (!doc) return false;
    return LoadInto(engine, scene, *doc, path + ".scene.json");
}

// Returns false only when the document lacks an "objects" array, before anything is created.
// Errors inside single entries are reported but the result is still true.
bool SceneLoader::LoadInto(Engine& engine, Scene& scene, const nlohmann::json& doc, const std::string& file) {
    LoadContext ctx(file, &engine.Assets());
    ctx.refScene = &scene;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        ctx.Error("objects", "a scene file is {\"objects\": [...]}");
        return false;
    }
    engine.BeginCreationBatch();
    Builder b(engine, ctx);
    for (const json& entry : doc["objects"]) b.Build(entry, nullptr, scene, "");
    // Otherwise errors from the deferred work would carry the location of the last entry read.
    ctx.location.clear();
    // Runs after the last entry, so deferred work can reach objects from the whole file, and
    // before the creation batch closes.
    ctx.RunDeferred();
    engine.EndCreationBatch();
    return true;
}

// The scene is the parent's, else the active one, else a new "Untitled" one. A null position or
// rotation keeps what the prefab's root entry set, and the result is null when that root can't be
// built.
SceneObject* SceneLoader::Instantiate(Engine& engine, const Prefab& prefab, Transform* parent,
                                      const glm::vec3* position, const glm::quat* rotation) {
    Scene* scene = parent ? &parent->Owner().GetScene() : engine.ActiveScene();
    if (!scene) scene = &engine.CreateScene("Untitled");
    engine.BeginCreationBatch();
    SceneObject* o = Builder::BuildPrefabTree(engine, prefab, parent, *scene, 0);
    // Placed before the batch closes, so the object already stands where the caller wants it when
    // EndCreationBatch runs.
    if (o && position) o->GetTransform().SetPosition(*position);
    if (o && rotation) o->GetTransform().SetRotation(*rotation);
    engine.EndCreationBatch();
    return o;
}

nlohmann::json SceneLoader::Save(const SceneObject& root) {
    SaveContext s;
    // Set before the walk starts, because the same context goes to each field written in the tree.
    s.root = &root.GetTransform();
    return SaveObject(root, s);
}

}  // namespace mw
