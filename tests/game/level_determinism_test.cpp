// A level's play is a function of its presses: the same solution plays bit-identically whatever ran
// before it in the process (another level, the engine's random stream moved on, another stored level).
#include <gtest/gtest.h>

#include "game/game_registry.h"
#include "game/level_checker.h"
#include "platform/app/application.h"
#include "platform/core/engine.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/services.h"
#include "platform/time/random.h"

namespace mw::test {
namespace {

void RegisterOnce() {
    static const bool done = [] {
        RegisterEngineTypesAndCommands();
        game::RegisterAll();
        return true;
    }();
    (void)done;
}

// Level 10 once stalled for good when played after levels 1 to 9: the launch spins came from the
// engine's stream, which every earlier level had moved on. Later its marbles took other paths after
// an earlier level: the physics steps of the opening motion fell at offsets left by the last scene.
TEST(LevelDeterminismTest, ALevelPlaysTheSameAfterAnyEarlierLevel) {
    RegisterOnce();
    const std::string assets = MW_ASSET_ROOT;
    const game::LevelRun alone = game::PlayLevel(assets, "scenes/level_10", nullptr);
    ASSERT_TRUE(alone.Passed()) << alone.problem;

    for (const char* earlier : {"scenes/level_01", "scenes/level_05", "scenes/level_09", "scenes/bonus_01"}) {
        SCOPED_TRACE(earlier);
        Engine engine(assets);
        engine.LoadBuildOrder();
        engine.GetModule<Services>().Init({});
        const game::LevelRun before = game::PlayLevelIn(engine, earlier, nullptr);
        ASSERT_TRUE(before.Passed()) << before.problem;
        for (int i = 0; i < 3; ++i) Random::Value();
        engine.Prefs().SetInt("LEVEL_ID", 9);
        engine.Tick(1.0 / 60.0);

        const game::LevelRun after = game::PlayLevelIn(engine, "scenes/level_10", nullptr);
        EXPECT_TRUE(after.Passed()) << after.problem;
        EXPECT_EQ(after.moves, alone.moves);
        EXPECT_EQ(after.score, alone.score);
        EXPECT_EQ(after.frames, alone.frames);
        EXPECT_EQ(after.fingerprint, alone.fingerprint);
    }
}

}  // namespace
}  // namespace mw::test
