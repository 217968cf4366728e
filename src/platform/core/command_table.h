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

#include <nlohmann/json.hpp>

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
template <class T>
T Arg(const nlohmann::json& request, const char* name) {
    if (!request.contains(name)) throw CommandError(std::string("missing \"") + name + "\"");
    try {
        return request.at(name).get<T>();
    } catch (const nlohmann::json::exception&) {
        throw CommandError(std::string("bad \"") + name + "\"");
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
