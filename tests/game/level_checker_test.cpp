// Every shipped level is won by its designer's solution; the checker fails what cannot be.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/level_probe.h"
#include "support/engine_fixture.h"
#include "support/executable_runner.h"

namespace mw::test {
namespace {

// The "probe: {json}" line a one-level check prints; null when there is none.
nlohmann::json ProbeLineOf(const std::string& out) {
    const std::size_t at = out.find("probe: ");
    if (at == std::string::npos) return nullptr;
    return nlohmann::json::parse(out.substr(at + 7, out.find('\n', at) - at - 7));
}

// Alone, then in order from a fresh start as a player meets them: the road reaches the pipeline's
// last level, and each level plays there exactly as it did alone. Under its own seed only: the
// sanitizers make each play slow, and tools/test.sh plays every level under 20 more on the release
// build.
TEST(LevelCheckerTest, EveryShippedLevelIsWonWithThreeStarsByItsSolutionAloneAndInOrder) {
    TempDir data;
    const ExecutableRun out = RunExecutable("--check-levels --seeds 0 --data-dir " + data.Path().string());
    EXPECT_EQ(out.exitCode, 0) << out.out;
    EXPECT_NE(out.out.find(" passed, 0 failed"), std::string::npos) << out.out;
    EXPECT_EQ(out.out.find("FAIL "), std::string::npos) << out.out;

    std::ifstream file(std::filesystem::path(MW_ASSET_ROOT) / "data/pipelines/pipeline_variant_0.asset.json");
    const nlohmann::json pipeline = nlohmann::json::parse(file);
    const std::string last = pipeline["LoopingScenes"].back();
    EXPECT_NE(out.out.find("in order: PASS " + last + ":"), std::string::npos) << out.out;
    for (const char* cannon : {"scenes/cannon/level_01", "scenes/cannon/level_02", "scenes/cannon/level_03"})
        EXPECT_NE(out.out.find(std::string("PASS ") + cannon + ":"), std::string::npos) << cannon;
}

// A gold-run level is played with the run on: its coins are laid out and its solution collects them.
TEST(LevelCheckerTest, ACannonLevelIsPlayedInCannonModeAndItsSolutionCollectsCoins) {
    TempDir data;
    const ExecutableRun out =
        RunExecutable("--check-levels scenes/cannon/level_01 --seeds 0 --data-dir " + data.Path().string());
    EXPECT_EQ(out.exitCode, 0) << out.out;
    const nlohmann::json probe = ProbeLineOf(out.out);
    ASSERT_TRUE(probe.is_object()) << out.out;
    EXPECT_TRUE(probe["solution"]["cannon"]);
    EXPECT_GT(probe["solution"]["coinsLaidOut"], 0);
    EXPECT_EQ(probe["solution"]["coinsCollected"], probe["solution"]["coinsLaidOut"])
        << "the coins lie on the line the solution's marbles take";
}

TEST(LevelCheckerTest, ALevelThatCannotBePlayedFailsTheCheck) {
    TempDir assets, data;
    assets.WriteJson("build.json", {{"scenes", {"scenes/entry", "scenes/broken"}}});
    assets.WriteJson("scenes/entry.scene.json", {{"objects", nlohmann::json::array()}});
    assets.WriteJson("scenes/broken.scene.json", {{"objects", {{{"name", "Nothing here"}}}}});
    assets.WriteJson("data/pipelines/only.asset.json",
                     {{"type", "LevelPipelineScriptable"}, {"LoopingScenes", {"scenes/broken"}}});
    const ExecutableRun out = RunExecutable("--check-levels --assets " + assets.Path().string() +
                                            " --data-dir " + data.Path().string());
    EXPECT_EQ(out.exitCode, 1) << out.out;
    EXPECT_NE(out.out.find("FAIL scenes/broken"), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("FAIL in order: no level was loaded"), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("0 passed, 2 failed"), std::string::npos) << out.out;
}

// One level in this process, searched: the tutorial's two presses have no cheaper win, and mashing
// wins there (the tutorial asks for nothing more).
TEST(LevelCheckerTest, OneLevelIsSearchedAndReported) {
    TempDir data;
    const ExecutableRun out =
        RunExecutable("--check-levels scenes/level_02 --search --seeds 1 --data-dir " + data.Path().string());
    ASSERT_EQ(out.exitCode, 0) << out.out;
    const nlohmann::json probe = ProbeLineOf(out.out);
    ASSERT_TRUE(probe.is_object()) << out.out;
    EXPECT_EQ(probe["scene"], "scenes/level_02");
    EXPECT_EQ(probe["sequencesTried"], 2) << "one press of each colour";
    EXPECT_TRUE(probe["cheaperWins"].empty());
    EXPECT_TRUE(probe["mashOrderWins"]);
    EXPECT_GE(probe["winningOrders"].get<int>(), 1) << "the designer's own order wins";
    EXPECT_EQ(probe["designerLengthTried"], 4 * 6) << "four orders at its timing and five steady paces";
    EXPECT_LE(probe["designerLengthLost"].get<int>(), 4 * 6 - probe["winningOrders"].get<int>());
    EXPECT_EQ(probe["designerLengthWins"].size(), 4 * 6 - probe["designerLengthLost"].get<int>())
        << "each win of that length is listed";
    EXPECT_NE(out.out.find("1 passed, 0 failed, 0 cheaper win(s)"), std::string::npos) << out.out;
}

// The losing share is the figure that rises with difficulty: per level, and as a mean by world over
// the levels measured (a level searched without it counts in neither).
TEST(LevelCheckerTest, TheReportShowsTheLosingShareByLevelAndByWorld) {
    auto probe = [](const std::string& scene, int tried, int lost) {
        game::LevelProbe p;
        p.scene = scene;
        p.solution.won = true;
        p.solution.score = 3;
        p.solution.moves = 2;
        p.searched = true;
        p.winningOrders = 1;
        p.designerLengthTried = tried;
        p.designerLengthLost = lost;
        return p;
    };
    const std::vector<game::LevelProbe> probes = {probe("scenes/a", 24, 18), probe("scenes/b", 24, 7),
                                                  probe("scenes/c", 0, 0), probe("scenes/d", 24, 24)};
    std::ostringstream out;
    game::WriteReport(probes, out,
                      {{1, false, 1, {"scenes/a", "scenes/b", "scenes/c"}}, {1, true, 4, {"scenes/d"}}});
    const std::string report = out.str();
    EXPECT_NE(report.find("| scenes/a | stops | 2 | 3 | 1 | 75 % |"), std::string::npos) << report;
    EXPECT_NE(report.find("| scenes/c | stops | 2 | 3 | 1 | - |"), std::string::npos) << report;
    // The means keep a decimal: worlds a point apart must not print alike.
    EXPECT_NE(report.find("| 1 | 1-3 | 3 | 2.0 | 1.0 | 52.1 % | 3 of 3 |"), std::string::npos) << report;
    EXPECT_NE(report.find("| after 1 | 4 | 1 | 2.0 | 1.0 | 100.0 % | 1 of 1 |"), std::string::npos) << report;
}

// The table by world groups the road as the game counts its worlds (tutorials included), and
// puts the levels past the last world in a group of their own rather than a world the game lacks.
TEST(LevelCheckerTest, TheRoadIsGroupedAsTheWorldsAssetCountsIt) {
    TempDir assets;
    assets.WriteJson("data/pipelines/pipeline_variant_0.asset.json",
                     {{"type", "LevelPipelineScriptable"},
                      {"TutorialScenes", {"scenes/t1"}},
                      {"LoopingScenes", {"scenes/l2", "scenes/l3", "scenes/l4", "scenes/l5", "scenes/l6"}},
                      {"BonusScenes", {"scenes/b1"}}});
    assets.WriteJson("data/worlds/worlds.asset.json",
                     {{"type", "WorldsDetails"},
                      {"LevelPerWorld", 2},
                      {"Worlds", {{{"WorldLabel", "One"}}, {{"WorldLabel", "Two"}}}}});
    const std::vector<game::RoadWorld> worlds = game::RoadWorlds(assets.Path().string());
    ASSERT_EQ(worlds.size(), 3u);
    EXPECT_EQ(worlds[0].scenes, (std::vector<std::string>{"scenes/t1", "scenes/l2"}));
    EXPECT_EQ(worlds[1].world, 2);
    EXPECT_EQ(worlds[1].firstLevel, 3);
    EXPECT_TRUE(worlds[2].afterLastWorld);
    EXPECT_EQ(worlds[2].world, 2);
    EXPECT_EQ(worlds[2].firstLevel, 5);
    EXPECT_EQ(worlds[2].scenes, (std::vector<std::string>{"scenes/l5", "scenes/l6"}));
}

// A replay of a level's solution plays the same frames to the same end every time; a file that is
// not a replay is refused with a reason.
TEST(ReplayTest, ASolutionReplaysBitForBitAndABrokenFileIsRefused) {
    TempDir dir;
    dir.WriteJson("win.json", {{"scene", "scenes/level_04"},
                               {"Presses",
                                {{{"Color", "Yellow"}, {"Time", 1.0}},
                                 {{"Color", "Blue"}, {"Time", 2.2}},
                                 {{"Color", "Yellow"}, {"Time", 3.4}}}}});
    dir.WriteJson("bad.json",
                  {{"scene", "scenes/level_04"}, {"Presses", {{{"Color", "Green"}, {"Time", 1.0}}}}});
    const std::string common = " --data-dir " + dir.Path().string() + " --replay " + dir.Path().string();
    const ExecutableRun first = RunExecutable(common + "/win.json");
    const ExecutableRun second = RunExecutable(common + "/win.json");
    EXPECT_EQ(first.exitCode, 0) << first.out;
    EXPECT_NE(first.out.find("PASS scenes/level_04: won, 3 stars, 3 moves"), std::string::npos) << first.out;
    EXPECT_EQ(first.out, second.out) << "frames and the marbles' final poses match";
    // A traced run plays the same: the marbles' lines come on top of the same result.
    const ExecutableRun traced = RunExecutable(common + "/win.json --trace 60");
    EXPECT_NE(traced.out.find("t 2: m_Yellow_0"), std::string::npos) << traced.out;
    EXPECT_NE(traced.out.find(first.out), std::string::npos) << traced.out;

    const ExecutableRun bad = RunExecutable(common + "/bad.json");
    EXPECT_EQ(bad.exitCode, 2) << bad.out;
    EXPECT_NE(bad.out.find("press 0 needs a known \"Color\""), std::string::npos) << bad.out;
}

}  // namespace
}  // namespace mw::test
