#pragma once
// JSON encoding of designer fields, and TypeBuilder::Field. Include from the .cpp that holds a
// type's Describe. Add a FieldCodec specialisation to teach the loader a new field type.
//
// Encodings: numbers and bools as JSON values; enums as numbers or, with EnumNames, as names;
// vectors as [x, y, z]; quaternions as Euler degrees [x, y, z] (or {"x","y","z","w"});
// colours as [r, g, b, a] or "#RRGGBB[AA]"; std::vector as arrays; records (structs with Describe)
// as objects; references to objects as {"ref": "Path/In/Scene"} and to components as
// {"ref": "Path", "component": "Type"}; data assets and authored objects as {"asset": "path"}.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/asset_database.h"
#include "platform/core/color.h"
#include "platform/core/json_number.h"
#include "platform/core/ref.h"
#include "platform/core/type_info.h"

namespace mw {

class Transform;
class SceneObject;

// Thrown by codecs; turned into one error line by the loader.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Everything a load needs besides the JSON: where errors go, how references resolve.
class LoadContext {
  public:
    LoadContext(std::string file, AssetDatabase* assets) : _file(std::move(file)), _assets(assets) {}

    const std::string& File() const { return _file; }
    AssetDatabase* Assets() const { return _assets; }

    // Root the "ref" paths are relative to (scene roots when null and a scene is set).
    Transform* refRoot = nullptr;
    class Scene* refScene = nullptr;
    // Where in the file we are ("Board/Stop_3.MarbleStop"); used in error lines.
    std::string location;

    // One error line: "<Loader> : <file>: <location>.<field>: <message>".
    void Error(std::string_view field, std::string_view message);
    int ErrorCount() const { return _errors; }

    // Runs after every object of the file exists (reference fix-ups).
    void Defer(std::function<void()> fn) { _deferred.push_back(std::move(fn)); }
    void RunDeferred();

    SceneObject* ResolveObject(std::string_view path);

  private:
    std::string _file;
    AssetDatabase* _assets;
    std::vector<std::function<void()>> _deferred;
    int _errors = 0;
};

// Saving: references inside `root` are written as paths; others as engine ids.
class SaveContext {
  public:
    Transform* root = nullptr;
};

template <class T, class Enable = void>
struct FieldCodec;

template <class T>
concept Codable = requires(T& v, const nlohmann::json& j, LoadContext& c, SaveContext& s) {
    FieldCodec<T>::Read(v, j, c);
    { FieldCodec<T>::Write(v, s) } -> std::convertible_to<nlohmann::json>;
};

template <>
struct FieldCodec<bool> {
    static void Read(bool& v, const nlohmann::json& j, LoadContext&) {
        if (j.is_boolean())
            v = j.get<bool>();
        else if (j.is_number_integer())
            v = j.get<long long>() != 0;
        else
            throw FieldError("expected a bool");
    }
    static nlohmann::json Write(const bool& v, SaveContext&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(T& v, const nlohmann::json& j, LoadContext&) {
        if (!j.is_number()) throw FieldError("expected a number");
        const std::optional<T> n = CheckedNumber<T>(j);
        if (!n) throw FieldError("expected " + NumberRangeText<T>() + ", not " + j.dump());
        v = *n;
    }
    static nlohmann::json Write(const T& v, SaveContext&) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static void Read(std::string& v, const nlohmann::json& j, LoadContext&) {
        if (!j.is_string()) throw FieldError("expected a string");
        v = j.get<std::string>();
    }
    static nlohmann::json Write(const std::string& v, SaveContext&) { return v; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(E& v, const nlohmann::json& j, LoadContext&) {
        if (j.is_number()) {
            using U = std::underlying_type_t<E>;
            const std::optional<U> n = CheckedNumber<U>(j);
            if (!n) throw FieldError("expected an enum value, not " + j.dump());
            v = static_cast<E>(*n);
            return;
        }
        if constexpr (EnumNames<E>::defined) {
            if (j.is_string()) {
                const auto s = j.get<std::string>();
                for (std::size_t i = 0; i < std::size(EnumNames<E>::names); ++i) {
                    if (s == EnumNames<E>::names[i]) {
                        v = static_cast<E>(EnumNames<E>::values[i]);
                        return;
                    }
                }
                throw FieldError("unknown value \"" + s + "\"");
            }
        }
        throw FieldError("expected an enum value");
    }
    static nlohmann::json Write(const E& v, SaveContext&) {
        if constexpr (EnumNames<E>::defined) {
            for (std::size_t i = 0; i < std::size(EnumNames<E>::names); ++i)
                if (EnumNames<E>::values[i] == static_cast<long long>(v)) return EnumNames<E>::names[i];
        }
        return static_cast<long long>(v);
    }
};

namespace detail {
inline float ReadFloat(const nlohmann::json& j) {
    if (!j.is_number()) throw FieldError("expected a number");
    const std::optional<float> f = CheckedNumber<float>(j);
    if (!f) throw FieldError("expected a number within the float range, not " + j.dump());
    return *f;
}
template <int N>
void ReadFloats(float* out, const nlohmann::json& j, const char* const* names) {
    if (j.is_array()) {
        if (j.size() != static_cast<std::size_t>(N))
            throw FieldError("expected " + std::to_string(N) + " numbers");
        for (int i = 0; i < N; ++i) out[i] = ReadFloat(j[i]);
    } else if (j.is_object()) {
        for (int i = 0; i < N; ++i)
            if (j.contains(names[i])) out[i] = ReadFloat(j[names[i]]);
    } else {
        throw FieldError("expected an array of " + std::to_string(N) + " numbers");
    }
}
inline const char* const kXyzw[] = {"x", "y", "z", "w"};
inline const char* const kRgba[] = {"r", "g", "b", "a"};
}  // namespace detail

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static void Read(V& v, const nlohmann::json& j, LoadContext&) {
        V tmp = v;
        detail::ReadFloats<N>(&tmp[0], j, detail::kXyzw);
        v = tmp;
    }
    static nlohmann::json Write(const V& v, SaveContext&) {
        auto a = nlohmann::json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
};

template <>
struct FieldCodec<glm::quat> {
    static void Read(glm::quat& q, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json Write(const glm::quat& q, SaveContext&);
};

template <>
struct FieldCodec<Color> {
    static void Read(Color& v, const nlohmann::json& j, LoadContext&);
    static nlohmann::json Write(const Color& v, SaveContext&);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(std::vector<T>& v, const nlohmann::json& j, LoadContext& c) {
        if (!j.is_array()) throw FieldError("expected an array");
        // Elements are read in place so deferred references keep pointing at them: size first.
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<T>::Read(v[i], j[i], c);
            } catch (const FieldError& e) {
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
    }
    static nlohmann::json Write(const std::vector<T>& v, SaveContext& s) {
        auto a = nlohmann::json::array();
        for (const T& e : v) a.push_back(FieldCodec<T>::Write(e, s));
        return a;
    }
};

template <class T>
struct FieldCodec<std::optional<T>> {
    static void Read(std::optional<T>& v, const nlohmann::json& j, LoadContext& c) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        T tmp{};
        FieldCodec<T>::Read(tmp, j, c);
        v = std::move(tmp);
    }
    static nlohmann::json Write(const std::optional<T>& v, SaveContext& s) {
        return v ? FieldCodec<T>::Write(*v, s) : nlohmann::json();
    }
};

// Records: plain structs with a static Describe(TypeBuilder<T>&).
template <class T>
struct FieldCodec<T, std::enable_if_t<detail::HasOwnDescribe<T> && !std::is_base_of_v<Object, T>>> {
    static void Read(T& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json Write(const T& v, SaveContext& s);
};

// References to scene objects and components.
namespace detail {
Object* ResolveRef(LoadContext& c, const std::string& path, const std::string& component);
nlohmann::json WriteRef(const Object* target, SaveContext& s);
// The path of an {"asset": "path"} reference whose file (path + `suffix`) exists in the asset
// database; nullopt for null. Throws FieldError naming `kind` ("asset", "authored object").
std::optional<std::string> ReadAssetPath(const nlohmann::json& j, LoadContext& c, const char* suffix,
                                         const char* kind);
bool IsComponentOf(const Object* o, std::string_view typeName);
}  // namespace detail

template <class T>
struct FieldCodec<Ref<T>> {
    static void Read(Ref<T>& v, const nlohmann::json& j, LoadContext& c) {
        if (j.is_null()) {
            v.Reset();
            return;
        }
        if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
            throw FieldError("expected {\"ref\": \"path\"}");
        std::string path = j["ref"].get<std::string>();
        std::string component = j.contains("component") && j["component"].is_string()
                                    ? j["component"].get<std::string>()
                                    : std::string();
        // The target may come later in the file: resolve once everything exists.
        Ref<T>* target = &v;
        LoadContext* ctx = &c;
        std::string where = c.location;
        c.Defer([target, ctx, path, component, where] {
            Object* o = detail::ResolveRef(*ctx, path, component);
            T* t = o ? dynamic_cast<T*>(o) : nullptr;
            if (!t && o) {
                if constexpr (std::is_base_of_v<Component, T>) {
                    // An object path given for a component field: take its first component of T.
                    if (auto* so = dynamic_cast<SceneObject*>(o)) t = so->template GetComponent<T>();
                }
            }
            if (!t) {
                std::string saved = ctx->location;
                ctx->location = where;
                ctx->Error("", "dangling reference \"" + path +
                                   (component.empty() ? "" : "\" (" + component + ")") +
                                   (component.empty() ? "\"" : ""));
                ctx->location = saved;
                return;
            }
            *target = Ref<T>(t);
        });
    }
    static nlohmann::json Write(const Ref<T>& v, SaveContext& s) { return detail::WriteRef(v.Get(), s); }
};

// Data assets by path.
template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<DataAsset, T>>> {
    static void Read(std::shared_ptr<T>& v, const nlohmann::json& j, LoadContext& c) {
        const std::optional<std::string> path = detail::ReadAssetPath(j, c, ".asset.json", "asset");
        if (!path) {
            v.reset();
            return;
        }
        auto a = c.Assets()->template Load<T>(*path);
        if (!a) throw FieldError("cannot load asset \"" + *path + "\"");
        v = std::move(a);
    }
    static nlohmann::json Write(const std::shared_ptr<T>& v, SaveContext&) {
        if (!v) return nullptr;
        return {{"asset", v->AssetPath()}};
    }
};

template <>
struct FieldCodec<PrefabRef> {
    static void Read(PrefabRef& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json Write(const PrefabRef& v, SaveContext&);
};

// ---- TypeBuilder ----

template <class T>
template <class M, class C>
FieldBuilder TypeBuilder<T>::Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the described type or a base");
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = typeid(M).name();
    f.read = [member, fname = f.name](void* p, const nlohmann::json& j, LoadContext& c) {
        T* obj = static_cast<T*>(p);
        try {
            FieldCodec<M>::Read(obj->*member, j, c);
        } catch (const FieldError& e) {
            c.Error(fname, e.what());
        } catch (const nlohmann::json::exception& e) {
            c.Error(fname, e.what());
        }
    };
    f.write = [member](const void* p, SaveContext& s) -> nlohmann::json {
        const T* obj = static_cast<const T*>(p);
        return FieldCodec<M>::Write(obj->*member, s);
    };
    _fields.push_back(std::move(f));
    return FieldBuilder(_fields.back());
}

template <class T>
template <class M>
FieldBuilder TypeBuilder<T>::Property(std::string name, std::function<M(const T&)> get,
                                      std::function<void(T&, M)> set) {
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = typeid(M).name();
    f.read = [set, fname = f.name](void* p, const nlohmann::json& j, LoadContext& c) {
        M tmp{};
        try {
            FieldCodec<M>::Read(tmp, j, c);
            set(*static_cast<T*>(p), std::move(tmp));
        } catch (const FieldError& e) {
            c.Error(fname, e.what());
        }
    };
    f.write = [get](const void* p, SaveContext& s) -> nlohmann::json {
        return FieldCodec<M>::Write(get(*static_cast<const T*>(p)), s);
    };
    _fields.push_back(std::move(f));
    return FieldBuilder(_fields.back());
}

// Reads every field of `fields` present in `j` into `instance`; unknown keys are reported unless
// listed in `reserved`.
void ReadFields(const std::vector<FieldInfo>& fields, void* instance, const nlohmann::json& j, LoadContext& c,
                std::initializer_list<std::string_view> reserved = {});
nlohmann::json WriteFields(const std::vector<FieldInfo>& fields, const void* instance, SaveContext& s);

template <class T>
void FieldCodec<T, std::enable_if_t<detail::HasOwnDescribe<T> && !std::is_base_of_v<Object, T>>>::Read(
    T& v, const nlohmann::json& j, LoadContext& c) {
    if (!j.is_object()) throw FieldError("expected an object");
    ReadFields(TypeRegistry::RecordFields<T>(), &v, j, c);
}
template <class T>
nlohmann::json
FieldCodec<T, std::enable_if_t<detail::HasOwnDescribe<T> && !std::is_base_of_v<Object, T>>>::Write(
    const T& v, SaveContext& s) {
    return WriteFields(TypeRegistry::RecordFields<T>(), &v, s);
}

}  // namespace mw
