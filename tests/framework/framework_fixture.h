#pragma once
// Scaffolding for the framework's tests: an engine over a temporary assets folder with the
// framework's types registered, scenes written as JSON and loaded through the engine, the
// simulated services, and stand-in screens that journal what the screen manager asks of them.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/framework_registry.h"
#include "framework/game_manager/game_manager.h"
#include "framework/pipeline/local_clock.h"
#include "framework/roles/screen_roles.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/type_registry_impl.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/event_recorder.h"
#include "platform/services/services.h"
#include "support/engine_fixture.h"

namespace mw::test {

// Journal of the stand-in screens, shared by every test (cleared by the fixture).
inline std::vector<std::string>& ViewJournal() {
    static std::vector<std::string> journal;
    return journal;
}

template <class Role>
class FakeView : public Component, public Role {
  public:
    virtual const char* Label() const = 0;
    void Init() override { ViewJournal().push_back(std::string(Label()) + ":Init"); }
    void Show(bool isInstant) override {
        ViewJournal().push_back(std::string(Label()) + ":Show" + (isInstant ? "!" : ""));
    }
    void Hide(bool isInstant) override {
        ViewJournal().push_back(std::string(Label()) + ":Hide" + (isInstant ? "!" : ""));
    }
};

// The main menu also journals OnLevelReady (it subscribes in Init, as the real menus do) together
// with what the analytics services had received by then.
class FakeMainMenu : public FakeView<BaseTemplate::IMainMenuView> {
    MW_COMPONENT(FakeMainMenu, Component)
  public:
    const char* Label() const override { return "menu"; }
    void Init() override {
        FakeView::Init();
        auto* gm = BaseTemplate::GameManager::Instance();
        if (!gm) return;
        gm->OnLevelReady.Subscribe([this] {
            Services& s = GetEngine().GetModule<Services>();
            std::size_t progression = 0, levelStart = 0;
            for (auto& entry : s.FindRecorder("analytics")->Entries())
                progression += entry.value("event", "") == "progression";
            for (auto& entry : s.FindRecorder("second_analytics")->Entries())
                levelStart += entry.value("name", "") == "Level_Start";
            ViewJournal().push_back("LevelReady progression=" + std::to_string(progression) +
                                    " Level_Start=" + std::to_string(levelStart));
        });
    }
};
class FakeGameView : public FakeView<BaseTemplate::IGameView> {
    MW_COMPONENT(FakeGameView, Component)
  public:
    const char* Label() const override { return "game"; }
};
class FakeSuccessView : public FakeView<BaseTemplate::ISuccessView> {
    MW_COMPONENT(FakeSuccessView, Component)
  public:
    const char* Label() const override { return "success"; }
};
class FakeFailureView : public FakeView<BaseTemplate::IFailureView> {
    MW_COMPONENT(FakeFailureView, Component)
  public:
    const char* Label() const override { return "failure"; }
};

class FixedClock : public BaseTemplate::ILocalClock {
  public:
    BaseTemplate::LocalDateTime now;
    BaseTemplate::LocalDateTime Now() const override { return now; }
};

class FrameworkTest : public EngineTest {
  protected:
    FrameworkTest();
    ~FrameworkTest() override;

    Services& services() { return engine->GetModule<Services>(); }
    PreferenceStore& prefs() { return engine->Prefs(); }
    // Entries of one recorder ("analytics", "second_analytics", "reminders", ...).
    std::vector<nlohmann::json> Recorded(const char* recorder);
    // Second-analytics events with this name.
    std::vector<nlohmann::json> SecondEvents(const std::string& name);

    // Writes assets/<path>.scene.json / .asset.json.
    void WriteScene(const std::string& path, const nlohmann::json& objects);
    void WriteAsset(const std::string& path, const nlohmann::json& asset);
    // Loads a scene by path or build index and runs the frame that carries the load out.
    void Load(const std::string& path);
    void Load(int buildIndex);

    // A level scene: GlobalStateManager, KVLevelManager (variables "data/vars"), UIManager with the
    // four stand-in screens, and a GameManager with `gameManager` fields.
    nlohmann::json LevelObjects(const std::string& startState = "MAIN_MENU",
                                const nlohmann::json& gameManager = nlohmann::json::object());
    // Writes "data/vars" and the pipelines "data/p0".."data/p2" (looping scenes given).
    void WriteStandardData(const std::vector<std::string>& loopingScenes = {"scenes/level_a"});

    FixedClock clock;
};

inline FrameworkTest::FrameworkTest() {
    RegisterFrameworkTypes();
    RegisterTypes<FakeMainMenu, FakeGameView, FakeSuccessView, FakeFailureView>();
    ViewJournal().clear();
    clock.now = BaseTemplate::LocalClock::FromCivil(2024, 3, 1, 10, 0, 0);
    BaseTemplate::LocalClock::Install(&clock);
}

inline FrameworkTest::~FrameworkTest() {
    BaseTemplate::LocalClock::Install(nullptr);
}

inline std::vector<nlohmann::json> FrameworkTest::Recorded(const char* recorder) {
    const auto& entries = services().FindRecorder(recorder)->Entries();
    return {entries.begin(), entries.end()};
}

inline std::vector<nlohmann::json> FrameworkTest::SecondEvents(const std::string& name) {
    std::vector<nlohmann::json> out;
    for (auto& e : Recorded("second_analytics"))
        if (e.value("name", "") == name) out.push_back(e);
    return out;
}

inline void FrameworkTest::WriteScene(const std::string& path, const nlohmann::json& objects) {
    assets.WriteJson(path + ".scene.json", {{"objects", objects}});
}

inline void FrameworkTest::WriteAsset(const std::string& path, const nlohmann::json& asset) {
    assets.WriteJson(path + ".asset.json", asset);
}

inline void FrameworkTest::Load(const std::string& path) {
    engine->LoadScene(path);
    Step();
}

inline void FrameworkTest::Load(int buildIndex) {
    engine->LoadScene(buildIndex);
    Step();
}

inline nlohmann::json FrameworkTest::LevelObjects(const std::string& startState,
                                                  const nlohmann::json& gameManager) {
    nlohmann::json gm = gameManager;
    gm["type"] = "GameManager";
    return nlohmann::json::array({
        {{"name", "State"}, {"components", {{{"type", "GlobalStateManager"}, {"StartState", startState}}}}},
        {{"name", "Leveling"},
         {"components",
          {{{"type", "KVLevelManager"},
            {"m_LevelingVariables", {{"asset", "data/vars"}}},
            {"ABPipelines", {{{"asset", "data/p0"}}, {{"asset", "data/p1"}}, {{"asset", "data/p2"}}}}}}}},
        {{"name", "UI"},
         {"components", {{{"type", "UIManager"}}}},
         {"children",
          {{{"name", "Menu"}, {"components", {{{"type", "FakeMainMenu"}}}}},
           {{"name", "Game"}, {"components", {{{"type", "FakeGameView"}}}}},
           {{"name", "Success"}, {"components", {{{"type", "FakeSuccessView"}}}}},
           {{"name", "Failure"}, {"components", {{{"type", "FakeFailureView"}}}}}}}},
        {{"name", "GameManager"}, {"components", {gm}}},
    });
}

inline void FrameworkTest::WriteStandardData(const std::vector<std::string>& loopingScenes) {
    WriteAsset(
        "data/vars",
        {{"type", "KVLevelVariable"}, {"TargetFrameRate", 30}, {"LevelPipeline", {{"asset", "data/p0"}}}});
    for (int i = 0; i < 3; ++i)
        WriteAsset("data/p" + std::to_string(i), {{"type", "LevelPipelineScriptable"},
                                                  {"ReloadSameScene", false},
                                                  {"LoopingScenes", loopingScenes}});
}

}  // namespace mw::test
