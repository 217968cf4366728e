// Worlds: which world a level leads to, and the three modes at the first level after a block and at
// a block's last level.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/items/worlds_details.h"
#include "framework/roles/meta_panel_roles.h"
#include "meta/meta_registry.h"
#include "meta/worlds/world_gauge.h"
#include "meta/worlds/world_unlock.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/image.h"
#include "puzzle/rules/level_fixture.h"

namespace mw::test {
namespace {

// A level of -1 means that currentLevel is used instead. An expected value of -1 means there is no
// world.
struct WorldCase {
    int level;
    int currentLevel;
    bool onRetry;
    int expected;
};

class WorldOfLevel : public ::testing::TestWithParam<WorldCase> {};

TEST_P(WorldOfLevel, CountsBlocksOfTenAndEndsAfterTheList) {
    const WorldCase& c = GetParam();
    EXPECT_EQ(WorldForLevel(c.level, c.currentLevel, c.onRetry, 3, 10), c.expected);
}

// With 3 worlds of 10 levels, the world is the level divided by 10, rounded down: 9 gives 0, 10
// gives 1, 29 gives 2, and an explicit 25 gives 2 although the current level is 12. On a retry,
// current level 10 counts as 9 and gives 0. The end check does not make that allowance: current
// level 30 gives -1 even on a retry.
INSTANTIATE_TEST_SUITE_P(Worlds, WorldOfLevel,
                         ::testing::Values(WorldCase{-1, 0, false, 0}, WorldCase{-1, 9, false, 0},
                                           WorldCase{-1, 10, false, 1}, WorldCase{-1, 10, true, 0},
                                           WorldCase{-1, 29, false, 2},
                                           // past the list the current level decides, not the argument
                                           WorldCase{5, 30, false, -1}, WorldCase{-1, 30, true, -1},
                                           WorldCase{25, 12, false, 2}));

class FakeSecondScreens : public Component, public ISuccessScreenPanels {
    MW_COMPONENT(FakeSecondScreens, Component)
  public:
    void ShowNiceWords() override {}
    // Keeps each request in order, so a test can tell no request from one or from a repeated one.
    void UseAlternativeSecondScreen(SecondScreen screen) override { screens.push_back(screen); }
    std::vector<SecondScreen> screens;
};

class WorldsTest : public LevelTest {
  protected:
    WorldsTest() { RegisterMetaTypes(); }

    // Levels count from 0, so 9 is the last level of the first block and 10 the first level after
    // it. Mode 0 is off, 1 unlocks automatically and 2 is the split mode, where a world has to be
    // earned by a video. Level and mode are stored before Build creates the components.
    void Start(int level, int mode) {
        engine->Prefs().SetInt("LEVEL_ID", level);
        engine->Prefs().SetInt("worldsSetup", mode);
        pipeline->BonusSceneOccurenceStep = 1000;  // no bonus offer in the way
        auto details = std::make_shared<WorldsDetails>();
        for (const char* name : {"Meadow", "Harbour", "Dunes"})
            details->Worlds.push_back({"", std::string("bg_") + name, name, ""});
        Build([&] {
            SceneObject& o = engine->CreateObject("WorldUnlock");
            o.AddComponent<UIGroup>();
            worlds = &o.AddComponent<WorldUnlock>();
            worlds->SetWorldsDetails(details);
            view->_worldUnlock = worlds;
            extras = &engine->CreateObject("Extras").AddComponent<FakeSecondScreens>();
        });
    }
    // The fallback lets a test tell a key that was never written from a stored 0, which is a valid
    // world index.
    int Pref(const std::string& key, int fallback = 0) { return engine->Prefs().GetInt(key, fallback); }

    // Both pointers refer to components held by the engine's objects and stay null until Start has
    // run. The gauge tests build their own scene and leave them null.
    WorldUnlock* worlds = nullptr;
    FakeSecondScreens* extras = nullptr;
};

struct ModeCase {
    const char* name;
    int mode;
    bool ready;  // world 0 earned by a video
    bool banner;
};

// WorldsTest already brings in the Google Test base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class WorldModes : public WorldsTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(WorldModes, TheFirstLevelAfterABlockUnlocksWorldZeroOnlyWhenTheModeAllows) {
    const ModeCase& c = GetParam();
    // Stored before Start, as if the video had been watched before this level was opened.
    if (c.ready) engine->Prefs().SetInt(WorldUnlock::ReadyKey(0), 1);
    Start(10, c.mode);
    ChangeState(GameState::GAME);
    Step(1);
    EXPECT_EQ(worlds->Running(), c.banner);
    // Three seconds outlast the banner, so the checks below see the state after it has finished.
    StepSeconds(3.0);
    EXPECT_FALSE(worlds->Running());
    EXPECT_EQ(Pref(WorldUnlock::UnlockedKey(0)), c.banner ? 1 : 0);
    EXPECT_EQ(Pref("last_unlocked_world", -1), c.banner ? 0 : -1);
    // Unlocking spends the ready mark: in SplitWatched it starts at 1 and must end at 0.
    EXPECT_EQ(Pref(WorldUnlock::ReadyKey(0)), c.ready && !c.banner ? 1 : 0);
}

// Google Test builds the test names from this function's result, so the case names must be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Worlds, WorldModes,
                         ::testing::Values(ModeCase{"Off", 0, false, false},
                                           ModeCase{"Automatic", 1, false, true},
                                           ModeCase{"SplitNotWatched", 2, false, false},
                                           ModeCase{"SplitWatched", 2, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Level 0 starts a block just as level 10 does, but no block has been finished before it. Mode 1
// is used because it needs no video, so the missing banner cannot be put down to an unearned
// world.
TEST_F(WorldsTest, TheVeryFirstLevelNeverShowsABanner) {
    Start(0, 1);
    ChangeState(GameState::GAME);
    Step(1);
    EXPECT_FALSE(worlds->Running());
}

class BlockEnd : public WorldsTest, public ::testing::WithParamInterface<int> {};

TEST_P(BlockEnd, WinningABlocksLastLevelOffersTheWorldOnlyInWorldSplit) {
    const int mode = GetParam();
    Start(9, mode);
    ChangeState(GameState::GAME);
    Step(1);
    // The win must be accepted first; otherwise the empty list expected in modes 0 and 1 would
    // prove nothing.
    ASSERT_TRUE(manager->Succes());
    StepSeconds(0.6);
    const std::vector<SecondScreen> expected =
        mode == 2 ? std::vector<SecondScreen>{SecondScreen::Worlds} : std::vector<SecondScreen>{};
    EXPECT_EQ(extras->screens, expected);
}

INSTANTIATE_TEST_SUITE_P(Worlds, BlockEnd, ::testing::Values(0, 1, 2));

// When active is false the test stops after that check, so the fill, target and picture of such a
// row are placeholders.
struct GaugeCase {
    const char* name;
    int level, mode;
    bool onRetry, winScreen, ready0;
    bool active;
    float fill, target;  // target only for the success-screen gauge
    const char* next;    // picture of the world the gauge leads to
};

class Gauges : public WorldsTest, public ::testing::WithParamInterface<GaugeCase> {};

TEST_P(Gauges, FillAndPicturesFollowTheBlockTheModeAndAWorldEarnedByVideo) {
    const GaugeCase& c = GetParam();
    engine->Prefs().SetInt("On_Retry", c.onRetry ? 1 : 0);
    if (c.ready0) engine->Prefs().SetInt(WorldUnlock::ReadyKey(0), 1);
    engine->Prefs().SetInt("LEVEL_ID", c.level);
    engine->Prefs().SetInt("worldsSetup", c.mode);
    auto details = std::make_shared<WorldsDetails>();
    // copy_file does not create missing folders, so the target folder has to exist first.
    std::filesystem::create_directories(assets.Path() / "resources/w");
    for (const char* name : {"meadow", "harbour", "dunes", "home"}) {
        // One picture is copied under four names, since the test compares sprite paths and not
        // image content. The home picture is not a world and serves only as the gauge's default
        // image.
        std::filesystem::copy_file(std::filesystem::path(MW_ASSET_ROOT) / "resources/sprites/end/coin.png",
                                   assets.Path() / "resources/w" / (std::string(name) + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
        if (std::string(name) != "home") details->Worlds.push_back({std::string("w/") + name, "", name, ""});
    }
    // Assigned inside the build callback through the captured reference, and usable once Build
    // returns.
    WorldGauge* gauge = nullptr;
    Build([&] {
        SceneObject& o = engine->CreateObject("Gauge");
        gauge = &o.AddComponent<WorldGauge>();
        gauge->_worldsDetails = details;
        gauge->_winScreenGauge = c.winScreen;
        gauge->_defaultWorldImage = "w/home";
        gauge->_gaugeInside = &engine->CreateObject("Inside", &o.GetTransform()).AddComponent<Image>();
        gauge->_nextWorldImage = &engine->CreateObject("Next", &o.GetTransform()).AddComponent<Image>();
    });
    Step(1);
    EXPECT_EQ(gauge->Owner().ActiveSelf(), c.active);
    if (!c.active) return;
    EXPECT_FLOAT_EQ(gauge->Fill(), c.fill);
    if (c.winScreen) {
        // The target is already known before Play. The fill reaches it only afterwards, within the
        // 1.2 seconds stepped here.
        EXPECT_FLOAT_EQ(gauge->TargetFill(), c.target);
        gauge->Play();
        StepSeconds(1.2);
        EXPECT_FLOAT_EQ(gauge->Fill(), c.target);
    }
    const SpriteRef& next = gauge->_nextWorldImage->GetSprite();
    // A missing sprite becomes the text none, so it fails the comparison without a null access.
    EXPECT_EQ(next ? next->Path() : std::string("none"), c.next);
}

// The fill is the position within the block divided by 10: level 13 is 3 levels into world 1,
// giving 0.3 and the harbour picture. On the success screen the level just won is added, so level
// 9 goes from 0.9 to 1.0. A replay at level 10 counts as level 9 and gives the same numbers. At
// level 10 with world 0 earned by video, the gauge stays full on meadow and does not start harbour
// at 0. Level 30 lies past the three worlds.
INSTANTIATE_TEST_SUITE_P(
    Worlds, Gauges,
    ::testing::Values(
        GaugeCase{"Off", 3, 0, false, false, false, false, 0, 0, ""},
        GaugeCase{"MidBlock", 13, 1, false, false, false, true, 0.3f, 0, "w/harbour"},
        GaugeCase{"SuccessScreenAtTheBlocksLastLevelEndsFull", 9, 1, false, true, false, true, 0.9f, 1.0f,
                  "w/meadow"},
        GaugeCase{"AReplayCountsAsTheLevelWon", 10, 1, true, true, false, true, 0.9f, 1.0f, "w/meadow"},
        GaugeCase{"AWorldEarnedByVideoShowsFull", 10, 2, false, false, true, true, 1.0f, 0, "w/meadow"},
        GaugeCase{"PastTheListHides", 30, 1, false, false, false, false, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mw::test
