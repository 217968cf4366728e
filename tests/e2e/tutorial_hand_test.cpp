// The first tutorial level invites the first press with the drawn hand: the tap on the main menu that
// starts the level leaves it up, the first press in play takes it away for good.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/executable_runner.h"

namespace mw::test {
namespace {

using nlohmann::json;

std::optional<bool> HandActive(const json& answer) {
    for (const json& o : answer["objects"])
        if (o["path"] == "Frame/Canvas/Game/Hand") return o["active"].get<bool>();
    return std::nullopt;
}

TEST(TutorialHandTest, TheMenuTapKeepsTheHandAndTheFirstPressInPlayHidesIt) {
    TempDir dir;
    const std::vector<json> script = {
        {{"cmd", "advance"}, {"seconds", 3}},
        {{"cmd", "press_ui"}, {"path", "Frame/Canvas/Menu/Play"}},
        {{"cmd", "advance"}, {"seconds", 1}},
        {{"cmd", "list_objects"}, {"id", "playing"}},
        {{"cmd", "tap"}, {"x", 540}, {"y", 1200}},
        {{"cmd", "advance"}, {"frames", 3}},
        {{"cmd", "list_objects"}, {"id", "pressed"}},
        {{"cmd", "quit"}},
    };
    const ExecutableRun run = RunScript(dir, script, "--scene scenes/level_01");
    ASSERT_EQ(run.exitCode, 0);
    std::map<std::string, json> a;
    for (const json& answer : run.lines)
        if (answer.contains("id")) a[answer["id"].get<std::string>()] = answer;
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(HandActive(a["playing"]), std::optional<bool>(true)) << "the hand waits for the first press";
    EXPECT_EQ(HandActive(a["pressed"]), std::optional<bool>(false));
}

}  // namespace
}  // namespace mw::test
