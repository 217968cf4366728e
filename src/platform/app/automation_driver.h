#pragma once
// The automation driver: one JSON command a line in, one JSON answer a line out. Commands live in the
// CommandTable; the protocol is documented in docs/automation.md. Runs on the main thread between
// frames: nothing else advances the engine while a script drives it.
#include <iosfwd>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace mw {

class Engine;

class AutomationDriver {
public:
    AutomationDriver(Engine& engine, std::ostream& out) : _engine(engine), _out(out) {}

    // Executes one request line and writes its answer line. False once "quit" was asked for.
    bool ExecuteLine(std::string_view line);
    // The answer to one request: {"ok": true, ...} or {"ok": false, "error": "..."}; "id" is echoed.
    nlohmann::json Execute(const nlohmann::json& request);
    // Reads lines until the stream ends or "quit"; returns the number of failed commands.
    int Run(std::istream& in);

    bool QuitRequested() const { return _quit; }

private:
    std::optional<nlohmann::json> AnswerLine(std::string_view line);
    void Write(const nlohmann::json& answer);

    Engine& _engine;
    std::ostream& _out;
    bool _quit = false;
};

// Frame stepping shared by the driver's commands and the headless loop: unscaled seconds per frame.
double HeadlessFrameDelta();
void SetHeadlessFrameDelta(double seconds);

// The engine's own commands (preferences, scenes, frames, fields, objects, log, quit).
void RegisterCoreCommands();

}  // namespace mw
