// Worlds: which world a level leads to, and the three modes at the first level after a block and at
// a block's last level.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/roles/meta_panel_roles.h"
#include "meta/meta_registry.h"
#include "meta/worlds/world_unlock.h"
#include "framework/items/worlds_details.h"
#include "platform/prefs/preference_store.h"
#include "puzzle/rules/level_fixture.h"

namespace mw::test {
namespace {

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
    void UseAlternativeSecondScreen(SecondScreen screen) override { screens.push_back(screen); }
    std::vector<SecondScreen> screens;
};

class WorldsTest : public LevelTest {
  protected:
    WorldsTest() { RegisterMetaTypes(); }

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
    int Pref(const std::string& key, int fallback = 0) { return engine->Prefs().GetInt(key, fallback); }

    WorldUnlock* worlds = nullptr;
    FakeSecondScreens* extras = nullptr;
};

struct ModeCase {
    const char* name;
    int mode;
    bool ready;  // world 0 earned by a video
    bool banner;
};

class WorldModes : public WorldsTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(WorldModes, TheFirstLevelAfterABlockUnlocksWorldZeroOnlyWhenTheModeAllows) {
    const ModeCase& c = GetParam();
    if (c.ready) engine->Prefs().SetInt(WorldUnlock::ReadyKey(0), 1);
    Start(10, c.mode);
    ChangeState(GameState::GAME);
    Step(1);
    EXPECT_EQ(worlds->Running(), c.banner);
    StepSeconds(3.0);
    EXPECT_FALSE(worlds->Running());
    EXPECT_EQ(Pref(WorldUnlock::UnlockedKey(0)), c.banner ? 1 : 0);
    EXPECT_EQ(Pref("last_unlocked_world", -1), c.banner ? 0 : -1);
    EXPECT_EQ(Pref(WorldUnlock::ReadyKey(0)), c.ready && !c.banner ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Worlds, WorldModes,
                         ::testing::Values(ModeCase{"Off", 0, false, false},
                                           ModeCase{"Automatic", 1, false, true},
                                           ModeCase{"SplitNotWatched", 2, false, false},
                                           ModeCase{"SplitWatched", 2, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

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
    ASSERT_TRUE(manager->Succes());
    StepSeconds(0.6);
    const std::vector<SecondScreen> expected =
        mode == 2 ? std::vector<SecondScreen>{SecondScreen::Worlds} : std::vector<SecondScreen>{};
    EXPECT_EQ(extras->screens, expected);
}

INSTANTIATE_TEST_SUITE_P(Worlds, BlockEnd, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace mw::test
