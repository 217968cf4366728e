// A level's play is a function of its presses: the same solution plays bit-identically whatever ran
// before it in the process (another level, the engine's random stream moved on, another stored level).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "framework/pooling/pooling_manager.h"
#include "game/game_registry.h"
#include "game/level_checker.h"
#include "platform/app/application.h"
#include "platform/core/engine.h"
#include "platform/prefs/preference_store.h"
#include "platform/services/services.h"
#include "platform/time/random.h"
#include "puzzle/marbles/marble.h"
#include "puzzle/spawners/marble_spawner.h"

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

// The marbles' poses at the end of a run, in an order that does not depend on which copy is which.
struct EndOfRun {
    game::LevelRun run;
    std::vector<std::array<float, 8>> marbles;
    int recycled = 0;
};

EndOfRun PlayWithRecycling(const std::string& scene, const std::vector<SolutionPress>* presses,
                           bool recycle) {
    MarbleSpawner::SetRecycleEndedMarbles(recycle);
    EndOfRun out;
    Engine engine(MW_ASSET_ROOT);
    engine.LoadBuildOrder();
    engine.GetModule<Services>().Init({});
    game::PlayLimits limits;
    limits.playEnded = [&] {
        engine.ForEachOf<Marble>([&](Marble& m) {
            const glm::vec3 p = m.GetTransform().Position();
            const glm::quat q = m.GetTransform().Rotation();
            out.marbles.push_back({p.x, p.y, p.z, q.x, q.y, q.z, q.w, m.Stopped() ? 1.0f : 0.0f});
        });
        if (auto* pools = BaseTemplate::PoolingManager::Instance())
            for (const char* name : {"marbles:prefabs/marble_blue", "marbles:prefabs/marble_yellow"})
                if (const auto* pool = pools->FindPool(name)) out.recycled += pool->Recycled;
    };
    out.run = game::PlayLevelIn(engine, scene, presses, limits);
    std::sort(out.marbles.begin(), out.marbles.end());
    MarbleSpawner::SetRecycleEndedMarbles(true);
    return out;
}

// Ended marbles go back to their pool and come out again; play must not tell a reused marble from a
// fresh one. Presses of both colours in turn lose marbles early (wrong stops, stalls), so later
// presses fire reused ones.
TEST(LevelDeterminismTest, ALevelPlaysTheSameWithReusedMarblesAsWithFreshOnes) {
    RegisterOnce();
    std::vector<SolutionPress> presses(16);
    for (std::size_t i = 0; i < presses.size(); ++i)
        presses[i] = {i % 2 ? MColors::Yellow : MColors::Blue, 0.6f + 0.9f * static_cast<float>(i)};
    for (const char* scene : {"scenes/level_20"}) {
        SCOPED_TRACE(scene);
        const std::vector<SolutionPress>* ownSolution = nullptr;
        for (const std::vector<SolutionPress>* p : {ownSolution, &std::as_const(presses)}) {
            const EndOfRun fresh = PlayWithRecycling(scene, p, false);
            const EndOfRun reused = PlayWithRecycling(scene, p, true);
            EXPECT_EQ(fresh.recycled, 0);
            if (p) {
                EXPECT_GT(reused.recycled, 0) << "no marble ended and came back: the case proves nothing";
            }
            EXPECT_EQ(reused.run.won, fresh.run.won);
            EXPECT_EQ(reused.run.moves, fresh.run.moves);
            EXPECT_EQ(reused.run.score, fresh.run.score);
            EXPECT_EQ(reused.run.losses, fresh.run.losses);
            EXPECT_EQ(reused.run.frames, fresh.run.frames);
            EXPECT_EQ(reused.marbles, fresh.marbles);
        }
    }
}

}  // namespace
}  // namespace mw::test
