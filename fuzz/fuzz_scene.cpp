// The scene and authored-object loader, and the data-asset loader, with every type the game
// registers: any file builds what it can and reports the rest, whatever the game's components then
// do in their creation step.
#include <filesystem>

#include "fuzz_support.h"
#include "game/game_registry.h"
#include "platform/app/application.h"
#include "platform/core/asset_database.h"
#include "platform/core/engine.h"
#include "platform/core/json_reader.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"

namespace {
namespace fs = std::filesystem;

// The shipped assets seen through links, plus a folder of our own for the input, so references to
// shipped authored objects and data assets resolve and nothing is written into the source tree.
fs::path g_assets;

fs::path MakeAssetsFolder() {
    const fs::path root = mw::fuzz::FreshFolder("assets");
    for (const auto& entry : fs::directory_iterator(MW_ASSET_ROOT))
        fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    fs::create_directories(root / "fuzz");
    return root;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mw::fuzz::QuietLog();
    mw::RegisterEngineTypesAndCommands();
    mw::game::RegisterAll();
    g_assets = MakeAssetsFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = mw::fuzz::Text(data, size);
    const auto doc = mw::ParseJson(text);
    if (!doc || !doc->is_object()) return 0;
    mw::Engine engine(g_assets.string());
    if (doc->contains("type")) {
        mw::fuzz::WriteFile(g_assets / "fuzz" / "input.asset.json", text);
        (void)engine.Assets().LoadAsset("fuzz/input");
    } else if (doc->contains("objects")) {
        mw::Scene& scene = engine.CreateScene("Fuzz");
        engine.SetActiveScene(scene);
        mw::SceneLoader::LoadInto(engine, scene, *doc, "fuzz.scene.json");
    } else {
        mw::fuzz::WriteFile(g_assets / "fuzz" / "input.prefab.json", text);
        if (mw::PrefabRef prefab = engine.Assets().LoadPrefab("fuzz/input"))
            mw::SceneLoader::Instantiate(engine, *prefab, nullptr, nullptr, nullptr);
    }
    return 0;
}
