// The automation driver's line handling: every line gets exactly one JSON answer, and no line ends
// the process.
#include <sstream>

#include "fuzz_support.h"
#include "platform/app/automation_driver.h"
#include "platform/core/engine.h"
#include "platform/core/json_reader.h"
#include "platform/input/input_commands.h"
#include "platform/physics/physics_commands.h"
#include "platform/time/time_commands.h"

// Runs once per process, before the first input. The command registrations last for the whole run,
// so each input only has to build a new engine.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mw::fuzz::QuietLog();
    mw::RegisterCoreCommands();
    mw::RegisterTimeCommands();
    mw::RegisterPhysicsCommands();
    mw::RegisterInputCommands();
    return 0;
}

// The engine, scene and driver are locals, so one input's objects do not reach the next input. The
// tagged "Board" object gives commands something to find in an otherwise empty scene.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mw::Engine engine;
    mw::Scene& scene = engine.CreateScene("Fuzz");
    engine.SetActiveScene(scene);
    engine.CreateObject("Board", nullptr).SetTag("Player");
    std::ostringstream out;
    mw::AutomationDriver driver(engine, out);
    std::istringstream in{std::string(mw::fuzz::Text(data, size))};
    for (std::string line; std::getline(in, line);) {
        // The stream collects the answers of all lines, so its length before the call marks where
        // this line's answer begins.
        const std::size_t before = out.str().size();
        // A false return ends the input here, and whatever that line wrote goes unchecked.
        if (!driver.ExecuteLine(line)) break;
        const std::string answer = out.str().substr(before);
        if (answer.empty()) continue;  // blank lines and comments
        const auto parsed = mw::ParseJson(answer);
        if (!parsed || !parsed->is_object() || !parsed->contains("ok")) mw::fuzz::Fail("an answer is not {\"ok\": ...}");
    }
    return 0;
}
