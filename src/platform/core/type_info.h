#pragma once
// Reflection: each component, data-asset and record type describes its designer fields once, in C++:
//
//   void KVLevelVariable::Describe(TypeBuilder<KVLevelVariable>& t) {
//       t.Field("TimeScale", &KVLevelVariable::TimeScale).Tag(DebugPanel{"Physic"}).Range(0, 5);
//   }
//
// That one table serves JSON loading and saving, the debug panel and the automation driver. Field
// names in JSON are the fields' own names. Describe bodies live in .cpp files that include
// "platform/core/field_codec.h", which defines Field().
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace mw {

class Component;
class SceneObject;
class DataAsset;
class LoadContext;
class SaveContext;

// Tags a field carries for tools.
struct DebugPanel {
    std::string category;
    std::string displayName;  // empty: the field's name
};

struct FieldTags {
    std::optional<DebugPanel> debugPanel;
    std::optional<float> min;
    std::optional<float> max;
    std::string tooltip;
};

struct FieldInfo {
    std::string name;
    std::string typeName;
    FieldTags tags;
    // `instance` points at the described type (the TypeInfo's own type, already adjusted for bases).
    // read leaves the field unchanged and reports through the context when the value does not fit.
    std::function<void(void* instance, const nlohmann::json& value, LoadContext& ctx)> read;
    std::function<nlohmann::json(const void* instance, SaveContext& ctx)> write;
};

enum class TypeKind { Component, Asset, Record };

struct TypeInfo {
    std::string name;
    TypeKind kind = TypeKind::Record;
    bool isTransform = false;  // a Transform type: goes in an object's "transform", not its components
    std::vector<FieldInfo> fields;
    // Components: a fresh, unattached one (SceneObject::Attach or Engine::CreateObjectWith take it).
    std::function<std::unique_ptr<Component>()> createComponent;
    // Components: adds a fresh one to the object (its creation step follows the engine's rules).
    std::function<Component*(SceneObject&)> addComponent;
    // Data assets: a fresh one with its defaults.
    std::function<std::shared_ptr<DataAsset>()> createAsset;
    // Converts a Component* or DataAsset* of this type to the pointer fields expect.
    std::function<void*(void*)> fromBase;

    const FieldInfo* FindField(std::string_view fieldName) const;
};

class FieldBuilder {
public:
    explicit FieldBuilder(FieldInfo& field) : _field(&field) {}
    FieldBuilder& Tag(DebugPanel panel) {
        _field->tags.debugPanel = std::move(panel);
        return *this;
    }
    FieldBuilder& Min(float v) {
        _field->tags.min = v;
        return *this;
    }
    FieldBuilder& Max(float v) {
        _field->tags.max = v;
        return *this;
    }
    FieldBuilder& Range(float lo, float hi) { return Min(lo).Max(hi); }
    FieldBuilder& Tooltip(std::string text) {
        _field->tags.tooltip = std::move(text);
        return *this;
    }

private:
    FieldInfo* _field;
};

template <class T>
class TypeBuilder {
public:
    // Member of T or of one of its bases. Defined in field_codec.h.
    template <class M, class C>
    FieldBuilder Field(std::string name, M C::*member);

    // A field read and written through accessor functions.
    template <class M>
    FieldBuilder Property(std::string name, std::function<M(const T&)> get, std::function<void(T&, M)> set);

    std::vector<FieldInfo>& Fields() { return _fields; }

private:
    std::vector<FieldInfo> _fields;
};

// Names of an enum's values, for JSON that spells them out ("Blue") as well as numbers.
template <class E>
struct EnumNames {
    static constexpr bool defined = false;
};

class TypeRegistry {
public:
    static TypeRegistry& Global();

    template <class T>
    const TypeInfo& Register();

    const TypeInfo* Find(std::string_view name) const;
    std::vector<const TypeInfo*> All() const;

    // The fields of a record type (plain struct with Describe), built once.
    template <class T>
    static const std::vector<FieldInfo>& RecordFields();

private:
    TypeInfo& Insert(TypeInfo info);
    std::unordered_map<std::string, std::unique_ptr<TypeInfo>> _types;
};

namespace detail {
template <class T>
concept HasOwnDescribe = requires { static_cast<void (*)(TypeBuilder<T>&)>(&T::Describe); };
template <class T>
concept HasSuper = requires { typename T::Super; } && !std::is_void_v<typename T::Super>;

// Appends the fields of T and all its described bases to `out`, as seen from Derived.
template <class Derived, class T>
void CollectFields(std::vector<FieldInfo>& out) {
    if constexpr (HasSuper<T>) CollectFields<Derived, typename T::Super>(out);
    if constexpr (HasOwnDescribe<T>) {
        TypeBuilder<T> b;
        T::Describe(b);
        for (FieldInfo& f : b.Fields()) {
            if constexpr (!std::is_same_v<Derived, T>) {
                auto read = std::move(f.read);
                auto write = std::move(f.write);
                f.read = [read](void* p, const nlohmann::json& j, LoadContext& c) {
                    read(static_cast<T*>(static_cast<Derived*>(p)), j, c);
                };
                f.write = [write](const void* p, SaveContext& c) {
                    return write(static_cast<const T*>(static_cast<const Derived*>(p)), c);
                };
            }
            out.push_back(std::move(f));
        }
    }
}
}  // namespace detail

template <class T>
const std::vector<FieldInfo>& TypeRegistry::RecordFields() {
    static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> out;
        detail::CollectFields<T, T>(out);
        return out;
    }();
    return fields;
}

}  // namespace mw
