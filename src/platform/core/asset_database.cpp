/*
 * Loads JSON data assets and prefabs from under the root folder and keeps the results, failures
 * included, in maps keyed by path. LoadAsset and LoadPrefab read through ReadJson and fill one
 * pair of maps. The Resources functions stand in front: they look up the caller's short name in a
 * second pair, and on a miss check the path with Confine before asking the database for it under
 * "resources/". They reach the database through the current engine and answer null without one.
 */
#include "platform/core/asset_database.h"

#include <fstream>
#include <sstream>

#include "platform/core/confined_path.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/json_reader.h"
#include "platform/core/log.h"

namespace mw {

namespace fs = std::filesystem;

AssetDatabase::AssetDatabase(fs::path root) : _root(std::move(root)) {}

// All four maps go together because the resource maps hold the same pointers as the other two;
// clearing one pair alone would leave old objects being answered. Assets still held elsewhere live
// on, but the next load makes a new object.
void AssetDatabase::Clear() {
    _assets.clear();
    _prefabs.clear();
    _resourceAssets.clear();
    _resourcePrefabs.clear();
}

// A null result means the name was never asked for, while a pointer to a null asset means it was
// asked for and failed. Callers must test the pointer, not what it points to, and not keep it past
// Clear.
std::shared_ptr<DataAsset>* AssetDatabase::FindResourceAsset(std::string_view name) {
    auto it = _resourceAssets.find(name);
    return it == _resourceAssets.end() ? nullptr : &it->second;
}

PrefabRef* AssetDatabase::FindResourcePrefab(std::string_view name) {
    auto it = _resourcePrefabs.find(name);
    return it == _resourcePrefabs.end() ? nullptr : &it->second;
}

void AssetDatabase::KeepResource(std::string_view name, std::shared_ptr<DataAsset> asset) {
    _resourceAssets.insert_or_assign(std::string(name), std::move(asset));
}

void AssetDatabase::KeepResource(std::string_view name, PrefabRef prefab) {
    _resourcePrefabs.insert_or_assign(std::string(name), std::move(prefab));
}

bool AssetDatabase::Exists(std::string_view relativeFile) const {
    // The error_code overload makes a file system error answer false instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(_root / fs::path(relativeFile), ec);
}

std::optional<nlohmann::json> AssetDatabase::ReadJson(std::string_view relativeFile) const {
    const fs::path file = _root / fs::path(relativeFile);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("AssetDatabase : missing file " + std::string(relativeFile));
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string why;
    auto doc = ParseJson(buffer.str(), &why);
    if (!doc) Log::Error("AssetDatabase : " + std::string(relativeFile) + " does not parse: " + why);
    return doc;
}

std::optional<fs::path> AssetDatabase::Confine(std::string_view folder, std::string_view relativePath) const {
    std::string why;
    auto full = ConfinePath(_root / fs::path(folder), relativePath, why);
    if (!full)
        Log::Error("Resources : refused path \"" + std::string(relativePath) + "\": it leaves " +
                   std::string(folder) + "/ (" + why + ")");
    return full;
}

std::shared_ptr<DataAsset> AssetDatabase::LoadAsset(std::string_view path, const TypeInfo* expected) {
    // The cache is keyed by path alone, so `expected` plays no part on a hit; the cast in Load is
    // what catches an asset of another type.
    if (auto it = _assets.find(path); it != _assets.end()) return it->second;
    const std::string key(path);
    std::shared_ptr<DataAsset> asset;
    const std::string file = key + ".asset.json";
    if (auto j = ReadJson(file)) {
        const TypeInfo* info = expected;
        // The file's own "type" wins, and `expected` serves only when the file names none. An
        // unknown name leaves info null, so no asset is made even when the caller expected a valid
        // type.
        if (j->is_object() && j->contains("type") && (*j)["type"].is_string()) {
            const std::string typeName = (*j)["type"].get<std::string>();
            info = TypeRegistry::Global().Find(typeName);
            if (!info) Log::Error("AssetDatabase : " + file + ": unknown asset type \"" + typeName + "\"");
        }
        if (!j->is_object()) {
            Log::Error("AssetDatabase : " + file + ": expected an object");
        } else if (info && info->kind == TypeKind::Asset && info->createAsset) {
            asset = info->createAsset();
            asset->_assetPath = key;
            LoadContext ctx(file, this);
            ctx.location = info->name;
            ReadFields(info->fields, info->fromBase(asset.get()), *j, ctx, {"type"});
            ctx.RunDeferred();
            // Comes last so the hook can rely on the asset's path, its fields and the context's
            // deferred work.
            asset->OnLoaded();
        } else if (info) {
            Log::Error("AssetDatabase : " + file + ": \"" + info->name + "\" is not a data-asset type");
        } else if (!expected) {
            // With `expected` set, info can be null here only after an unknown type name, which is
            // already logged, so this message is held back.
            Log::Error("AssetDatabase : " + file + ": no \"type\"");
        }
    }
    // Failures are cached too, so each is reported once.
    _assets[key] = asset;
    return asset;
}

PrefabRef AssetDatabase::LoadPrefab(std::string_view path) {
    if (auto it = _prefabs.find(path); it != _prefabs.end()) return it->second;
    const std::string key(path);
    PrefabRef prefab;
    if (auto j = ReadJson(key + ".prefab.json")) {
        if (j->is_object()) {
            prefab = std::make_shared<Prefab>(key, std::move(*j));
        } else {
            Log::Error("AssetDatabase : " + key + ".prefab.json: expected an object");
        }
    }
    // A null prefab is stored as well, so a missing or broken file is read and reported once,
    // until Clear.
    _prefabs[key] = prefab;
    return prefab;
}

void ReportAssetTypeMismatch(std::string_view path, std::string_view held, std::string_view wanted) {
    Log::Error("AssetDatabase : " + std::string(path) + " holds a " + std::string(held) + ", not a " +
               std::string(wanted));
}

// ---------------------------------------------------------------- resources

namespace {
AssetDatabase* CurrentAssets(std::string_view path) {
    if (path.empty()) {
        Log::Error("Resources : refused path \"\": empty");
        return nullptr;
    }
    Engine* e = Engine::Current();
    if (!e) Log::Error("Resources : no running engine");
    return e ? &e->Assets() : nullptr;
}
}  // namespace

std::shared_ptr<DataAsset> Resources::LoadAsset(std::string_view path, const TypeInfo* expected) {
    AssetDatabase* db = CurrentAssets(path);
    if (!db) return nullptr;
    if (auto* known = db->FindResourceAsset(path)) return *known;
    std::shared_ptr<DataAsset> asset;
    // The check takes the extension so that it covers the file itself, which may be a link. Its
    // result serves only as yes or no: "EColors/Blue" is checked as "EColors/Blue.asset.json" but
    // loaded as "resources/EColors/Blue".
    if (db->Confine("resources", std::string(path) + ".asset.json"))
        asset = db->LoadAsset("resources/" + std::string(path), expected);
    // Kept even when null, so a refused name is not checked or logged again.
    db->KeepResource(path, asset);
    return asset;
}

PrefabRef Resources::LoadPrefab(std::string_view path) {
    AssetDatabase* db = CurrentAssets(path);
    if (!db) return nullptr;
    if (auto* known = db->FindResourcePrefab(path)) return *known;
    PrefabRef prefab;
    if (db->Confine("resources", std::string(path) + ".prefab.json"))
        prefab = db->LoadPrefab("resources/" + std::string(path));
    db->KeepResource(path, prefab);
    return prefab;
}

// Nothing is kept here, so each call checks the path anew and a refusal is logged every time.
std::optional<fs::path> Resources::PathOf(std::string_view path, std::string_view extension) {
    AssetDatabase* db = CurrentAssets(path);
    if (!db) return std::nullopt;
    return db->Confine("resources", std::string(path) + std::string(extension));
}

}  // namespace mw
