// Every shipped level is won by its designer's solution; the checker fails what cannot be.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/executable_runner.h"

namespace mw::test {
namespace {

// Alone, then in order from a fresh start as a player meets them: the road reaches the pipeline's
// last level, and each level plays there exactly as it did alone.
TEST(LevelCheckerTest, EveryShippedLevelIsWonWithThreeStarsByItsSolutionAloneAndInOrder) {
    TempDir data;
    const ExecutableRun out = RunExecutable("--check-levels --data-dir " + data.Path().string());
    EXPECT_EQ(out.exitCode, 0) << out.out;
    EXPECT_NE(out.out.find(" passed, 0 failed"), std::string::npos) << out.out;
    EXPECT_EQ(out.out.find("FAIL "), std::string::npos) << out.out;

    std::ifstream file(std::filesystem::path(MW_ASSET_ROOT) / "data/pipelines/pipeline_variant_0.asset.json");
    const nlohmann::json pipeline = nlohmann::json::parse(file);
    const std::string last = pipeline["LoopingScenes"].back();
    EXPECT_NE(out.out.find("in order: PASS " + last + ":"), std::string::npos) << out.out;
}

TEST(LevelCheckerTest, ALevelThatCannotBePlayedFailsTheCheck) {
    TempDir assets, data;
    assets.WriteJson("build.json", {{"scenes", {"scenes/entry", "scenes/broken"}}});
    assets.WriteJson("scenes/entry.scene.json", {{"objects", nlohmann::json::array()}});
    assets.WriteJson("scenes/broken.scene.json", {{"objects", {{{"name", "Nothing here"}}}}});
    assets.WriteJson("data/pipelines/only.asset.json",
                     {{"type", "LevelPipelineScriptable"}, {"LoopingScenes", {"scenes/broken"}}});
    const ExecutableRun out = RunExecutable("--check-levels --assets " + assets.Path().string() + " --data-dir " + data.Path().string());
    EXPECT_EQ(out.exitCode, 1) << out.out;
    EXPECT_NE(out.out.find("FAIL scenes/broken"), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("FAIL in order: no level was loaded"), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("0 passed, 2 failed"), std::string::npos) << out.out;
}

}  // namespace
}  // namespace mw::test
