/*
 * Looks types up by name and moves their fields between objects and JSON. ReadFields and
 * WriteFields walk a type's field table and leave each value to that field's own read or write
 * function; the codecs here handle rotations, colours, authored objects and object references.
 * LoadContext travels along during a load, counting errors, resolving paths and holding work that
 * has to run later. The codecs report a malformed value by throwing FieldError.
 */
#include "platform/core/type_info.h"

#include <algorithm>

#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace mw {

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

TypeRegistry& TypeRegistry::Global() {
    // Built on the first call, so it is ready even for types registered during static
    // initialisation.
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Insert(TypeInfo info) {
    // Each entry has its own heap block, so the returned reference stays good while the table
    // grows. Inserting the same name again destroys the earlier entry and leaves pointers to it
    // dangling.
    auto owned = std::make_unique<TypeInfo>(std::move(info));
    TypeInfo& ref = *owned;
    _types[ref.name] = std::move(owned);
    return ref;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = _types.find(std::string(name));
    return it == _types.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : _types) out.push_back(info.get());
    // Sorted by name, so callers get an order that does not depend on the table's.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return out;
}

// ---------------------------------------------------------------- load context

void LoadContext::Error(std::string_view field, std::string_view message) {
    ++_errors;
    std::string line = "SceneLoader : " + _file + ": ";
    if (!location.empty()) line += location;
    // The dot appears only between two parts: location A and field b give A.b, while a field alone
    // stands by itself.
    if (!field.empty()) line += (location.empty() ? "" : ".") + std::string(field);
    if (!location.empty() || !field.empty()) line += ": ";
    line += message;
    Log::Error(line);
}

void LoadContext::RunDeferred() {
    // Deferred work may defer more (references inside nested records).
    while (!_deferred.empty()) {
        // The batch is moved out before it runs, since a function that defers more would otherwise
        // grow the vector being looped over. New work waits for the next round.
        auto batch = std::move(_deferred);
        _deferred.clear();
        for (auto& fn : batch) fn();
    }
}

SceneObject* LoadContext::ResolveObject(std::string_view path) {
    // With refRoot set, paths are relative to it and an empty one means the root object itself. A
    // path not found there is not tried in the scene.
    if (refRoot) {
        if (path.empty()) return &refRoot->Owner();
        Transform* t = refRoot->Find(path);
        return t ? &t->Owner() : nullptr;
    }
    if (refScene) return refScene->Find(path);
    return nullptr;
}

void ReadFields(const std::vector<FieldInfo>& fields, void* instance, const nlohmann::json& j, LoadContext& c,
                std::initializer_list<std::string_view> reserved) {
    // Fields are applied in the order the JSON object yields its keys, not in table order, and
    // fields without a key keep their value. An array would make it.key() throw; null simply reads
    // nothing.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) continue;
        const FieldInfo* f = nullptr;
        // The loop does not stop at a match, so of two table entries with the same name the later
        // one is used.
        for (const FieldInfo& x : fields)
            if (x.name == key) f = &x;
        if (!f) {
            c.Error(key, "unknown field");
            continue;
        }
        f->read(instance, it.value(), c);
    }
}

nlohmann::json WriteFields(const std::vector<FieldInfo>& fields, const void* instance, SaveContext& s) {
    nlohmann::json out = nlohmann::json::object();
    for (const FieldInfo& f : fields) out[f.name] = f.write(instance, s);
    return out;
}

// ---------------------------------------------------------------- codecs

void FieldCodec<glm::quat>::Read(glm::quat& q, const nlohmann::json& j, LoadContext&) {
    // Three numbers are Euler degrees; four, or an object, are quaternion components.
    if (j.is_array() && j.size() == 3) {
        float e[3];
        detail::ReadFloats<3>(e, j, detail::kXyzw);
        q = Transform::EulerToQuat({e[0], e[1], e[2]});
    } else if ((j.is_array() && j.size() == 4) || j.is_object()) {
        float v[4] = {q.x, q.y, q.z, q.w};
        detail::ReadFloats<4>(v, j, detail::kXyzw);
        // The array holds x, y, z, w, but the glm constructor takes w first. Normalising lets
        // authored components be of any common scale.
        q = glm::normalize(glm::quat(v[3], v[0], v[1], v[2]));
    } else {
        throw FieldError("expected Euler degrees [x, y, z] or a quaternion {x, y, z, w}");
    }
}

nlohmann::json FieldCodec<glm::quat>::Write(const glm::quat& q, SaveContext&) {
    glm::vec3 e = Transform::QuatToEuler(q);
    return {e.x, e.y, e.z};
}

void FieldCodec<Color>::Read(Color& v, const nlohmann::json& j, LoadContext&) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        // Length and digits are checked first, so std::stoi below sees only pairs of hex digits.
        // FF8000 gives 1, about 0.502 and 0, with alpha 1 because there is no fourth pair.
        if ((s.size() != 6 && s.size() != 8) ||
            s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            throw FieldError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        auto byte = [&](int i) { return std::stoi(s.substr(i * 2, 2), nullptr, 16) / 255.0f; };
        v = {byte(0), byte(1), byte(2), s.size() == 8 ? byte(3) : 1.0f};
        return;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha starts at 1 here, so three numbers give an opaque colour; the object form below
        // starts from the current alpha.
        float c[4] = {v.r, v.g, v.b, 1.0f};
        for (std::size_t i = 0; i < j.size(); ++i) c[i] = detail::ReadFloat(j[i]);
        v = {c[0], c[1], c[2], c[3]};
        return;
    }
    if (j.is_object()) {
        float c[4] = {v.r, v.g, v.b, v.a};
        detail::ReadFloats<4>(c, j, detail::kRgba);
        v = {c[0], c[1], c[2], c[3]};
        return;
    }
    throw FieldError("expected a colour [r, g, b, a] or \"#RRGGBB\"");
}

nlohmann::json FieldCodec<Color>::Write(const Color& v, SaveContext&) {
    return {v.r, v.g, v.b, v.a};
}

void FieldCodec<PrefabRef>::Read(PrefabRef& v, const nlohmann::json& j, LoadContext& c) {
    const std::optional<std::string> path = detail::ReadAssetPath(j, c, ".prefab.json", "authored object");
    // No path means the JSON was null, which clears the reference. A failure throws before v is
    // assigned, so the old reference stays.
    if (!path) {
        v.reset();
        return;
    }
    auto p = c.Assets()->LoadPrefab(*path);
    if (!p) throw FieldError("cannot load authored object \"" + *path + "\"");
    v = std::move(p);
}

nlohmann::json FieldCodec<PrefabRef>::Write(const PrefabRef& v, SaveContext&) {
    if (!v) return nullptr;
    return {{"asset", v->Path()}};
}

namespace detail {

// Returns the path without its suffix, though the file is looked up with it: for an authored
// object, a/b is checked as a/b.prefab.json and returned as a/b. Null gives no value; anything
// else malformed throws.
std::optional<std::string> ReadAssetPath(const nlohmann::json& j, LoadContext& c, const char* suffix,
                                         const char* kind) {
    if (j.is_null()) return std::nullopt;
    if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string())
        throw FieldError("expected {\"asset\": \"path\"}");
    if (!c.Assets()) throw FieldError("no asset database");
    std::string path = j["asset"].get<std::string>();
    if (!c.Assets()->Exists(path + suffix)) throw FieldError(std::string("no ") + kind + " \"" + path + "\"");
    return path;
}

Object* ResolveRef(LoadContext& c, const std::string& path, const std::string& component) {
    SceneObject* o = c.ResolveObject(path);
    if (!o) return nullptr;
    if (component.empty()) return o;
    // The type name must match exactly, so naming a base type does not find a derived component.
    // The first match in attachment order is returned.
    for (auto& comp : o->Components())
        if (component == comp->TypeName()) return comp.get();
    return nullptr;
}

namespace {
// Joins names from just below root down to the object. The root itself gives an empty path; with a
// null root the path starts at the topmost ancestor.
std::string PathOf(const SceneObject& o, const Transform* root) {
    std::string path;
    for (const Transform* t = &o.GetTransform(); t && t != root; t = t->Parent())
        path = path.empty() ? t->Owner().Name() : t->Owner().Name() + "/" + path;
    return path;
}
}  // namespace

nlohmann::json WriteRef(const Object* target, SaveContext& s) {
    if (!target) return nullptr;
    const SceneObject* o = dynamic_cast<const SceneObject*>(target);
    const Component* comp = dynamic_cast<const Component*>(target);
    // A component is written as its owner's path plus its type name, the pair ResolveRef takes.
    if (comp) o = &comp->Owner();
    if (!o) return nullptr;
    // Targets within the saved tree get a path relative to its root, the form ResolveObject
    // expects when refRoot is set. Targets elsewhere get their full path.
    const bool inside = s.root && o->GetTransform().IsChildOf(*s.root);
    nlohmann::json j = {{"ref", PathOf(*o, inside ? s.root : nullptr)}};
    if (comp) j["component"] = comp->TypeName();
    return j;
}

}  // namespace detail
}  // namespace mw
