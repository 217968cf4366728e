#include "platform/app/application.h"

#include <dlfcn.h>

#include <fstream>
#include <iostream>

#include "platform/animation/animator.h"
#include "platform/app/app_focus.h"
#include "platform/app/automation_driver.h"
#include "platform/app/collider_picking.h"
#include "platform/app/frame_composer.h"
#include "platform/app/window_loop.h"
#include "platform/audio/audio_commands.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry_impl.h"
#include "platform/devgui/dev_gui.h"
#include "platform/gl/gl_shader.h"
#include "platform/input/input_commands.h"
#include "platform/physics/physics_commands.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/render_types.h"
#include "platform/services/service_commands.h"
#include "platform/services/services.h"
#include "platform/time/time_commands.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui_types.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/browser_loop.h"
#endif

namespace mw {
namespace {

// Sanitizer builds: SDL unloads the GL driver at exit, after which the leak checker can no longer
// tell the driver's own allocations from ours. Keeping the driver loaded keeps them nameable (see
// tests/lsan.supp).
void PinGraphicsDriverForLeakChecks() {
#if defined(__SANITIZE_ADDRESS__)
    for (const char* lib :
         {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_NODELETE | RTLD_LOCAL);
#endif
}

}  // namespace

void RegisterEngineTypesAndCommands() {
    RegisterTypes<Transform>();
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterUiTypes();
    RegisterAnimationTypes();
    RegisterCoreCommands();
    RegisterTimeCommands();
    RegisterPhysicsCommands();
    RegisterInputCommands();
    RegisterRenderCommands();
    RegisterDevGuiCommands();
    RegisterServiceCommands();
    RegisterAudioCommands();
    RegisterFocusCommands();
}

void RunHeadless(Engine& engine, const AppOptions& options) {
    const double dt = options.frameDelta;
    long frames = -1;
    if (options.frames) frames = *options.frames;
    if (options.seconds) {
        const long bySeconds = static_cast<long>(*options.seconds / dt + 0.5);
        frames = frames < 0 ? bySeconds : std::min(frames, bySeconds);
    }
    for (long i = 0; (frames < 0 || i < frames) && !engine.QuitRequested(); ++i) engine.Tick(dt);
}

int RunApplication(int argc, char** argv, const GameSetup& setup) {
    PinGraphicsDriverForLeakChecks();
    AppOptions options;
    if (auto exit = ParseCommandLine(argc, argv, options, setup.commandLine)) return *exit;
    if (options.development) BuildFlavour::SetDevelopment(*options.development);
    SetHeadlessFrameDelta(options.frameDelta);
    // The atlases are made while the engine starts and the window opens (tens of ms), not in the
    // first frame's layout.
    Font::Prefetch(Label::kDefaultFont);
    Font::Prefetch("DejaVuSans-Bold");

    RegisterEngineTypesAndCommands();
    if (setup.registerAll) setup.registerAll();

    // The pictures kept decoded across scene loads go with the run (after the engine: destroyed
    // in reverse order).
    struct KeptPictures {
        KeptPictures() = default;
        KeptPictures(const KeptPictures&) = delete;
        KeptPictures& operator=(const KeptPictures&) = delete;
        ~KeptPictures() { Sprite::ReleaseKept(); }
    } keptPictures;

    // On the heap: in a browser the engine outlives this function (see below).
    auto ownedEngine = std::make_unique<Engine>(options.assetsDir);
    Engine& engine = *ownedEngine;
    const std::filesystem::path dataDir = options.dataDir.empty() ? DefaultDataFolder(setup.commandLine.name)
                                                                  : std::filesystem::path(options.dataDir);
    engine.SetPrefs(std::make_unique<PreferenceStore>(dataDir));
    engine.SetDataFolder(dataDir);
    const bool buildOrderRead = engine.LoadBuildOrder();
    engine.GetModule<FrameComposer>();  // keeps the canvas at the screen's size from the first frame
    engine.GetModule<ColliderPicking>();
    Services& services = engine.GetModule<Services>();
    services.Init(dataDir);
    for (const auto& [key, value] : options.remote) services.SetRemoteOverride(key, value);
    if (setup.configure) setup.configure(engine, options);
    if (setup.runInstead) {
        if (auto code = setup.runInstead(engine, options)) {
            engine.Shutdown();
            return *code;
        }
    }

    if (!options.scene.empty()) {
        engine.LoadScene(options.scene);
    } else if (!buildOrderRead || engine.BuildOrder().empty()) {
        // Nothing to start with: saying so beats a silent run of an empty world that exits 0.
        Log::Error("Application : " + (engine.Assets().Root() / "build.json").string() +
                   (buildOrderRead ? " lists no scene" : " cannot be read") + "; nothing to start");
        engine.Shutdown();
        return 1;
    } else {
        engine.LoadScene(0);
    }

    // The windowed game keeps its linked GL programs between starts (see gl_shader.h).
    if (!options.headless && options.script.empty())
        SetProgramCacheFolder(DefaultCacheFolder(setup.commandLine.name) / "programs");

    int code = 0;
    if (!options.script.empty()) {
        // The script paces the run: frames advance only when it says so.
        engine.Tick(options.frameDelta);  // carries out the entry scene's load
        AutomationDriver driver(engine, std::cout);
        if (options.script == "-") {
            driver.Run(std::cin);
        } else {
            std::ifstream in(options.script);
            if (!in) {
                Log::Error("Automation : cannot read script " + options.script);
                code = 2;
            } else {
                driver.Run(in);
            }
        }
#ifdef __EMSCRIPTEN__
    } else if (!options.headless) {
        // The page's frame loop takes the engine over; main returns while the game plays on.
        return RunInBrowser(std::move(ownedEngine), options) ? 0 : 1;
#endif
    } else if (!options.headless && RunWindowed(engine, options)) {
        // The window loop took its own screenshot before closing.
        engine.Shutdown();
        return code;
    } else {
        if (!options.headless) Log::Warning("Application : no window could be opened; running headless");
        RunHeadless(engine, options);
    }
    if (!options.screenshot.empty() && !TakeScreenshot(engine, options.screenshot)) code = code ? code : 1;
    engine.Shutdown();
    return code;
}

}  // namespace mw
