/*
 * Turns lines of JSON text into engine commands and writes one JSON answer line for each request.
 * A line goes through AnswerLine, which skips blanks and comments and parses the rest, then
 * through Execute, which runs the handler and turns its result or exception into an answer, and
 * last through Write. ExecuteLine and Run share this path, and the quit flag that Execute sets
 * tells both to stop. The frame time kept here is shared with the commands that step the engine.
 */
#include "platform/app/automation_driver.h"

#include <istream>
#include <ostream>
#include <string>

#include "platform/core/command_table.h"
#include "platform/core/engine.h"
#include "platform/core/json_reader.h"

namespace mw {
namespace {
// Must stay above zero, because the advance command divides by it to turn seconds into frames.
double g_frameDelta = 1.0 / 60.0;
}

double HeadlessFrameDelta() {
    return g_frameDelta;
}
void SetHeadlessFrameDelta(double seconds) {
    // Zero, negative numbers and NaN all fail the comparison and fall back to 1/60.
    g_frameDelta = seconds > 0 ? seconds : 1.0 / 60.0;
}

nlohmann::json AutomationDriver::Execute(const nlohmann::json& request) {
    nlohmann::json answer;
    if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
        answer = {{"ok", false}, {"error", "a command is {\"cmd\": \"name\", ...}"}};
    } else {
        const std::string name = request["cmd"].get<std::string>();
        // Handled before the table lookup, so a table entry of the same name would not be reached.
        if (name == "quit") {
            _quit = true;
            answer = {{"ok", true}};
        } else if (const CommandHandler* handler = CommandTable::Global().Find(name)) {
            try {
                nlohmann::json fields = (*handler)(_engine, request);
                answer = {{"ok", true}};
                // An object's fields are merged beside "ok", so {"frame": 5} becomes {"ok": true,
                // "frame": 5}. A null result leaves "ok" alone, and other values go under "value".
                if (fields.is_object()) {
                    for (auto it = fields.begin(); it != fields.end(); ++it) answer[it.key()] = it.value();
                } else if (!fields.is_null()) {
                    answer["value"] = std::move(fields);
                }
            } catch (const CommandError& e) {
                answer = {{"ok", false}, {"error", e.what()}};
            } catch (const nlohmann::json::exception& e) {
                // Must come before the std::exception branch, which would also catch JSON errors.
                answer = {{"ok", false}, {"error", std::string("bad request: ") + e.what()}};
            } catch (const std::exception& e) {
                // A handler that trips over a request must not end the run before the prefs are flushed.
                answer = {{"ok", false}, {"error", std::string("the command failed: ") + e.what()}};
            } catch (...) {
                answer = {{"ok", false}, {"error", "the command failed"}};
            }
        } else {
            answer = {{"ok", false}, {"error", "unknown command \"" + name + "\""}};
        }
    }
    // Copied last, so error answers carry it too and a handler's own "id" field cannot replace it.
    if (request.is_object() && request.contains("id")) answer["id"] = request["id"];
    return answer;
}

std::optional<nlohmann::json> AutomationDriver::AnswerLine(std::string_view line) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#') return std::nullopt;  // blanks, comments
    std::string why;
    std::optional<nlohmann::json> request = ParseJson(line, &why);
    if (!request) return nlohmann::json{{"ok", false}, {"error", "not JSON: " + why}};
    return Execute(*request);
}

void AutomationDriver::Write(const nlohmann::json& answer) {
    // The strict default would throw on invalid UTF-8; here bad bytes are replaced. Indent -1
    // keeps the answer on one line.
    _out << answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    _out.flush();
}

bool AutomationDriver::ExecuteLine(std::string_view line) {
    if (auto answer = AnswerLine(line)) Write(*answer);
    return !_quit;
}

int AutomationDriver::Run(std::istream& in) {
    int failures = 0;
    std::string line;
    // The flag is tested first, so no line after "quit" is taken from the stream.
    while (!_quit && std::getline(in, line)) {
        auto answer = AnswerLine(line);
        if (!answer) continue;
        if (!answer->value("ok", false)) ++failures;
        Write(*answer);
    }
    return failures;
}

}  // namespace mw
