/*
 * Makes the shop's and gallery's pictures by driving the engine frame by frame without a player.
 * RunThumbnails checks the build and the GPU, makes the output folder, then runs two passes. The
 * first poses the catalogue's models in the studio scene and lets its screenshot taker write them;
 * the second loads the build order's levels from index 1, starts play and captures the camera.
 * Each pass loads scenes, so objects found in one scene are not used after the next load.
 */
#include "game/thumbnails.h"

#include <algorithm>

#include "framework/game_manager/game_manager_base.h"
#include "framework/state/global_state_manager.h"
#include "meta/gallery/items_screenshots_taker.h"
#include "meta/inventory/inventory_manager.h"
#include "platform/core/asset_database.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/capture.h"
#include "platform/render/renderer.h"
#include "platform/render/rgba_image.h"

namespace mw::game {

namespace {

// A fixed step makes frame counts into times: 30 ticks are half a second, 150 are two and a half.
constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kStudioScene = "scenes/dev_thumbnails";
constexpr const char* kManagersPrefab = "prefabs/frame/managers";

void Advance(Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i) engine.Tick(kFrame);
}

// The shop's own list: the inventory manager of the level frame, copied under an inactive holder
// so that none of its hooks run.
std::vector<AssetRef<ItemObject>> ReadCatalogue(Engine& engine) {
    std::vector<AssetRef<ItemObject>> catalogue;
    PrefabRef managers = engine.Assets().LoadPrefab(kManagersPrefab);
    if (!managers) return catalogue;
    SceneObject& holder = engine.CreateObject("CatalogueReader");
    // The holder must be inactive before the copy is made under it, or the copy's hooks could run
    // on creation.
    holder.SetActive(false);
    if (SceneObject* copy = engine.Instantiate(*managers, &holder.GetTransform()))
        if (auto* inventory = copy->GetComponentInChildren<InventoryManager>(true))
            catalogue = inventory->galleryObjects;
    // The list has been copied out by now, since the inventory goes away with the holder.
    engine.DestroyImmediate(holder);
    if (catalogue.empty()) Log::Error(std::string("Thumbnails : no catalogue in ") + kManagersPrefab);
    return catalogue;
}

// Marbles turn so that the yellow one's dots face the camera; boards lean back a little. Both fill
// the studio camera's square (the shop's models are sized for its turning preview).
void Pose(Transform& t, const ItemObject& item) {
    if (item.itemType == ItemObject::kBall) {
        t.SetLocalPosition({-0.4f, 0.2f, 0});
        t.SetLocalEulerAngles({14, 24, 0});
        t.SetLocalScale(glm::vec3(1.9f));
    } else {
        t.SetLocalEulerAngles({10, -16, 0});
        t.SetLocalScale(glm::vec3(1.25f));
    }
}

// Places the models first and has them all captured in one call, then judges success by counting.
// With 12 entries of which one has no model, 11 are placed and at most 11 written, so the answer
// is 1.
int ItemPictures(Engine& engine, const std::filesystem::path& folder, std::ostream& out, int size) {
    const std::vector<AssetRef<ItemObject>> catalogue = ReadCatalogue(engine);
    engine.LoadScene(kStudioScene);
    // One tick lets the studio scene run a frame before it is searched; the tick after the loop
    // does the same for the new models.
    Advance(engine, 1);
    auto* taker = engine.FindAny<ItemsScreenshotsTaker>();
    TriggerCapture* capture = taker ? taker->triggerCapture.Get() : nullptr;
    Transform* parent = taker ? taker->itemsParent.Get() : nullptr;
    if (!capture || !parent) {
        Log::Error(std::string("Thumbnails : ") + kStudioScene +
                   " has no ItemsScreenshotsTaker with its parts");
        return 1;
    }
    int expected = 0;
    for (const AssetRef<ItemObject>& item : catalogue) {
        // An empty reference is skipped without a message and an item without a model with one;
        // both leave `expected` short, so the pass fails.
        if (!item || !item->mesh) {
            if (item) Log::Error("Thumbnails : \"" + item->label + "\" has no model to show");
            continue;
        }
        SceneObject* model = engine.Instantiate(*item->mesh, parent);
        if (!model) continue;
        model->SetName(item->label);
        Pose(model->GetTransform(), *item);
        ++expected;
    }
    Advance(engine, 1);
    capture->WorkingFolder = folder.string();
    // The stamp is the 0 in <name>_0.png, the suffix LevelPictures writes by hand.
    capture->Stamp = "0";
    capture->SizeX = capture->SizeY = size;
    const std::vector<std::filesystem::path> written = taker->TakeScreenshots();
    for (const auto& path : written) out << "wrote " << path.string() << "\n";
    const int missing = static_cast<int>(catalogue.size()) - static_cast<int>(written.size());
    return missing == 0 && expected == static_cast<int>(catalogue.size()) ? 0 : 1;
}

// A bonus level's picture before it is unlocked: the same board, frosted over in the gallery's ink.
RgbaImage Frosted(const RgbaImage& picture) {
    RgbaImage out = picture;
    // Alpha, the fourth byte, is kept, so transparent parts stay transparent.
    for (std::size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
        const auto channel = [&](std::size_t k) { return static_cast<float>(out.rgba[k]) / 255.0f; };
        // Brightness is worked out before the pixel is overwritten. White (1.0) becomes 165, 170,
        // 229 and black 76, 81, 140, so the board stays faintly visible in a narrow range of ink
        // tones.
        const float l = 0.2126f * channel(i) + 0.7152f * channel(i + 1) + 0.0722f * channel(i + 2);
        const float ink[3] = {0.30f, 0.32f, 0.55f};
        for (int c = 0; c < 3; ++c)
            out.rgba[i + c] = static_cast<std::uint8_t>(std::clamp(ink[c] + 0.35f * l, 0.0f, 1.0f) * 255.0f);
    }
    return out;
}

// "scenes/level_04" gives "level_04"; a path without a slash is returned whole.
std::string SceneName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int LevelPictures(Engine& engine, const std::filesystem::path& folder, std::ostream& out,
                  const ThumbnailSizes& sizes) {
    int failures = 0;
    const std::vector<std::string> order = engine.BuildOrder();
    for (std::size_t index = 1; index < order.size(); ++index) {
        engine.LoadScene(static_cast<int>(index));
        // The level gets half a second to settle before play is started.
        Advance(engine, 30);
        // The board as play starts: the game camera has framed it and the button board is in.
        if (auto* state = BaseTemplate::GlobalStateManager::Instance())
            state->ChangeGameState(BaseTemplate::GameState::GAME);
        Advance(engine, 150);
        Camera* camera = Camera::Main();
        // A scene without a main camera gives no picture and counts as a failure below, and the
        // loop goes on to the next level.
        std::optional<RgbaImage> picture =
            camera ? Capture::CameraImage(*camera, sizes.levelWidth, sizes.levelHeight) : std::nullopt;
        const std::string stem = ThumbnailFileStem(SceneName(order[index]));
        const std::filesystem::path path = folder / TriggerCapture::kFolder / (stem + "_0.png");
        if (!picture || !WritePng(path.string(), *picture)) {
            Log::Error("Thumbnails : no picture of " + order[index]);
            ++failures;
            continue;
        }
        out << "wrote " << path.string() << "\n";
        // Bonus status is asked of the level still loaded, so this must come before the next
        // LoadScene.
        auto* gm = engine.FindAny<BaseTemplate::IGameManager>();
        if (gm && gm->IsBonusLevel()) {
            const std::filesystem::path locked = folder / TriggerCapture::kFolder / (stem + "_locked_0.png");
            if (WritePng(locked.string(), Frosted(*picture))) {
                out << "wrote " << locked.string() << "\n";
            } else {
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int RunThumbnails(Engine& engine, const std::filesystem::path& folder, std::ostream& out,
                  const ThumbnailSizes& sizes) {
    if (!BuildFlavour::IsDevelopment()) {
        Log::Error("Thumbnails : a development tool; run a development build or pass --dev");
        return 2;
    }
    if (!engine.GetModule<Renderer>().EnsureGpu()) {
        Log::Error("Thumbnails : no GL context (try SDL_VIDEODRIVER=offscreen)");
        return 1;
    }
    std::error_code ec;
    // The error code is not read here: a folder that could not be made shows up as failed level
    // pictures.
    std::filesystem::create_directories(folder / TriggerCapture::kFolder, ec);
    // Both passes run even if the first fails, so one bad item does not cost the level pictures.
    const int items = ItemPictures(engine, folder, out, sizes.item);
    const int levels = LevelPictures(engine, folder, out, sizes);
    return items != 0 || levels != 0 ? 1 : 0;
}

}  // namespace mw::game
