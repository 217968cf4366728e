/*
 * Gives developers a bar of buttons for moving between levels, kept as a single copy across scene
 * loads. OnCreate settles which copy survives, and OnFrame draws the bar and calls the method of a
 * pressed button. The level changes travel through the stored preference: it is written first,
 * then scene 0 is loaded and works from it.
 */
#include "framework/tools/re_loader.h"

#include <algorithm>

#include "framework/leveling/leveling_manager_base.h"
#include "framework/leveling/stored_level.h"
#include "framework/tools/dev_overlay.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"

namespace mw::BaseTemplate {

void ReLoader::OnCreate() {
    Engine& engine = GetEngine();
    // Several bars would each act on one press: NEXT would skip levels.
    for (ReLoader* other : engine.FindAll<ReLoader>()) {
        if (other != this && &other->Owner().GetScene() == &engine.PersistentScene()) {
            // The flag keeps this copy from drawing should it still get a frame after Destroy.
            _duplicate = true;
            engine.Destroy(Owner());
            return;
        }
    }
    engine.KeepAcrossLoads(Owner());
}

void ReLoader::OnFrame() {
    if (_duplicate || !BuildFlavour::IsDevelopment()) return;
    const Scene* scene = GetEngine().ActiveScene();
    if (!scene || scene->BuildIndex() == 0) return;

    // A 1080 pixel screen gives 216 per button and the full font of 32; at 500 pixels a button is
    // 100 wide and the font drops to about 21.7. The bar starts 104 - 96 = 8 pixels above the
    // bottom.
    const int width = DevOverlay::ScreenWidth() / 5;
    const float y = kTopAboveBottom - kButtonHeight;
    const float w = static_cast<float>(width);
    // On a narrow window the longest word ("RELOAD") must still fit its fifth of the width.
    const float font = std::min(kFontSize, w / 4.6f);
    if (DevOverlay::Button(0 * w, y, w, kButtonHeight, "PREV", font)) Previous();
    if (DevOverlay::Button(1 * w, y, w, kButtonHeight, "MENU", font)) Menu();
    if (DevOverlay::Button(2 * w, y, w, kButtonHeight, "RELOAD", font)) Reload();
    if (DevOverlay::Button(3 * w, y, w, kButtonHeight, "RESET", font)) Reset();
    if (DevOverlay::Button(4 * w, y, w, kButtonHeight, "NEXT", font)) Next();
}

void ReLoader::Previous() {
    PreferenceStore& prefs = GetEngine().Prefs();
    const int level = StoredLevel(prefs);
    // At level 0 nothing is written, and the entry scene simply loads again.
    if (level > 0) prefs.SetInt(c_LevelIdentifier, level - 1);
    GetEngine().LoadScene(0);
}

void ReLoader::Menu() {
    GetEngine().LoadScene(0);
}

void ReLoader::Reload() {
    Engine& engine = GetEngine();
    const Scene* scene = engine.ActiveScene();
    if (!scene) return;
    // A negative build index cannot be used for loading, so such a scene is loaded by its path.
    if (scene->BuildIndex() >= 0) {
        engine.LoadScene(scene->BuildIndex());
    } else {
        engine.LoadScene(scene->Path());
    }
}

void ReLoader::Reset() {
    PreferenceStore& prefs = GetEngine().Prefs();
    prefs.DeleteAll();
    // This must follow DeleteAll, which would otherwise remove the level just written.
    prefs.SetInt(c_LevelIdentifier, 0);
    GetEngine().LoadScene(0);
}

void ReLoader::Next() {
    PreferenceStore& prefs = GetEngine().Prefs();
    prefs.SetInt(c_LevelIdentifier, SaneLevel(StoredLevel(prefs) + 1, "the next level"));
    GetEngine().LoadScene(0);
}

}  // namespace mw::BaseTemplate
