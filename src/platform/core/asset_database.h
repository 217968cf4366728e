#pragma once
// AssetDatabase: authored data under assets/. Data assets (*.asset.json) are loaded once per path and
// shared; changes made to one in memory last until the process ends. Authored objects
// (*.prefab.json) are parsed once per path. Paths are relative to assets/ and have no extension:
// "data/pipelines/main", "prefabs/marble".
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/core/object.h"

namespace mw {

struct TypeInfo;

// Base of every data-asset type. Concrete types use MW_COMPONENT(Name, DataAsset)-style naming via
// MW_ASSET and describe their fields like components.
class DataAsset : public Object {
  public:
    using Super = void;
    static constexpr const char* kTypeName = "DataAsset";
    virtual const char* TypeName() const { return kTypeName; }
    // Path it was loaded from ("" for assets made in code).
    const std::string& AssetPath() const { return _assetPath; }
    // Runs once after its fields were loaded.
    virtual void OnLoaded() {}

  private:
    friend class AssetDatabase;
    std::string _assetPath;
};

#define MW_ASSET(Name, BaseName)                    \
  public:                                           \
    using Super = BaseName;                         \
    static constexpr const char* kTypeName = #Name; \
    const char* TypeName() const override {         \
        return kTypeName;                           \
    }                                               \
                                                    \
  private:

template <class T>
using AssetRef = std::shared_ptr<T>;

// An authored object: a tree of objects with components, instantiated with Engine::Instantiate.
class Prefab {
  public:
    Prefab(std::string path, nlohmann::json root) : _path(std::move(path)), _root(std::move(root)) {}
    const std::string& Path() const { return _path; }
    const nlohmann::json& Root() const { return _root; }

  private:
    std::string _path;
    nlohmann::json _root;
};
using PrefabRef = std::shared_ptr<const Prefab>;

class AssetDatabase {
  public:
    explicit AssetDatabase(std::filesystem::path root);

    const std::filesystem::path& Root() const { return _root; }

    // The data asset at `path`, loaded on first use. nullptr (one error line) when the file is
    // missing, does not parse or holds another type; fields that do not fit keep their defaults.
    std::shared_ptr<DataAsset> LoadAsset(std::string_view path, const TypeInfo* expected = nullptr);
    template <class T>
    std::shared_ptr<T> Load(std::string_view path);

    PrefabRef LoadPrefab(std::string_view path);

    bool Exists(std::string_view relativeFile) const;
    // Parses assets/<relativeFile> (with its extension). nullopt and one error line on failure.
    std::optional<nlohmann::json> ReadJson(std::string_view relativeFile) const;
    // The full path of assets/<relativeFile> if it stays inside `folder` (relative to the root) once
    // links are resolved; otherwise nullopt with an error line. Used to confine resource loads.
    std::optional<std::filesystem::path> Confine(std::string_view folder,
                                                 std::string_view relativePath) const;

    // Forgets cached assets (tests).
    void Clear();

    // What Resources answered for a name under resources/, so that a name asked again in play (a
    // colour, an effect) is found without building its path. Refusals are kept too.
    std::shared_ptr<DataAsset>* FindResourceAsset(std::string_view name);
    PrefabRef* FindResourcePrefab(std::string_view name);
    void KeepResource(std::string_view name, std::shared_ptr<DataAsset> asset);
    void KeepResource(std::string_view name, PrefabRef prefab);

  private:
    // Looked up by string_view without making a string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    template <class V>
    using ByName = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;

    std::filesystem::path _root;
    ByName<std::shared_ptr<DataAsset>> _assets;
    ByName<PrefabRef> _prefabs;
    ByName<std::shared_ptr<DataAsset>> _resourceAssets;
    ByName<PrefabRef> _resourcePrefabs;
};

// Build resources: Resources::Load<MarbleColor>("EColors/Blue") reads
// assets/resources/EColors/Blue.asset.json. Paths that try to leave assets/resources (.., absolute
// paths, links out of it) are refused with an error line and answer nullptr.
class Resources {
  public:
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path);
    static PrefabRef LoadPrefab(std::string_view path);
    static std::shared_ptr<DataAsset> LoadAsset(std::string_view path, const TypeInfo* expected);
    // The checked file path for other kinds of resource (images, fonts), or nullopt.
    static std::optional<std::filesystem::path> PathOf(std::string_view path, std::string_view extension);
};

}  // namespace mw

#include "platform/core/type_registry_impl.h"

namespace mw {
void ReportAssetTypeMismatch(std::string_view path, std::string_view held, std::string_view wanted);

template <class T>
std::shared_ptr<T> AssetDatabase::Load(std::string_view path) {
    auto a = LoadAsset(path, &TypeRegistry::Global().Register<T>());
    auto t = std::dynamic_pointer_cast<T>(a);
    if (a && !t) ReportAssetTypeMismatch(path, a->TypeName(), T::kTypeName);
    return t;
}

template <class T>
std::shared_ptr<T> Resources::Load(std::string_view path) {
    auto a = LoadAsset(path, &TypeRegistry::Global().Register<T>());
    auto t = std::dynamic_pointer_cast<T>(a);
    if (a && !t) ReportAssetTypeMismatch(path, a->TypeName(), T::kTypeName);
    return t;
}
}  // namespace mw
