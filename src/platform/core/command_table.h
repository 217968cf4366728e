#pragma once
// The automation driver's commands. Each area registers its own from a Register...Commands()
// function called by the game's registry; the driver looks them up by the command's "cmd" name.
//
// A command receives the whole request object ({"cmd": "read_field", "path": ..., ...}) and returns
// the fields of its answer (merged into {"ok": true, ...}). Throw CommandError for a refused request;
// the driver answers {"ok": false, "error": message}.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/core/json_number.h"

namespace mw {

class Engine;

struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using CommandHandler = std::function<nlohmann::json(Engine& engine, const nlohmann::json& request)>;

class CommandTable {
  public:
    static CommandTable& Global();
    // Replaces an existing command of the same name.
    void Add(std::string name, std::string help, CommandHandler handler);
    const CommandHandler* Find(const std::string& name) const;
    // name -> one-line help, for the "help" command and docs.
    std::map<std::string, std::string> List() const;

  private:
    struct Entry {
        std::string help;
        CommandHandler handler;
    };
    std::map<std::string, Entry> _commands;
};

// Helpers for handlers: a required field of the request, with a clear error when absent or mistyped.
// Numbers must fit T exactly: 1e20 or 3.7 for an int is refused, never wrapped or truncated.
template <class T>
T Arg(const nlohmann::json& request, const char* name) {
    if (!request.contains(name)) throw CommandError(std::string("missing \"") + name + "\"");
    const nlohmann::json& value = request.at(name);
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        const std::optional<T> n = CheckedNumber<T>(value);
        if (!n) throw CommandError(std::string("bad \"") + name + "\": expected " + NumberRangeText<T>());
        return *n;
    } else {
        try {
            return value.get<T>();
        } catch (const nlohmann::json::exception&) {
            throw CommandError(std::string("bad \"") + name + "\"");
        }
    }
}
template <class T>
T Arg(const nlohmann::json& request, const char* name, T fallback) {
    return request.contains(name) ? Arg<T>(request, name) : fallback;
}

class SceneObject;
// The object named by the request's path field (Engine::FindObject), or a CommandError.
SceneObject& ObjectArg(Engine& engine, const nlohmann::json& request, const char* name = "path");

}  // namespace mw
