/*
 * Keeps the automation commands in one process-wide table keyed by name, and gives handlers a
 * scene object lookup that throws instead of returning null.
 */
#include "platform/core/command_table.h"

#include "platform/core/engine.h"

namespace mw {

CommandTable& CommandTable::Global() {
    static CommandTable table;
    return table;
}

void CommandTable::Add(std::string name, std::string help, CommandHandler handler) {
    _commands[std::move(name)] = Entry{std::move(help), std::move(handler)};
}

// The pointer leads into the map's own node: adding other commands leaves it valid, while Add with
// the same name changes the handler behind it.
const CommandHandler* CommandTable::Find(const std::string& name) const {
    auto it = _commands.find(name);
    return it == _commands.end() ? nullptr : &it->second.handler;
}

std::map<std::string, std::string> CommandTable::List() const {
    std::map<std::string, std::string> out;
    for (auto& [name, e] : _commands) out[name] = e.help;
    return out;
}

SceneObject& ObjectArg(Engine& engine, const nlohmann::json& request, const char* name) {
    const auto path = Arg<std::string>(request, name);
    SceneObject* o = engine.FindObject(path);
    if (!o) throw CommandError("no object \"" + path + "\"");
    return *o;
}

}  // namespace mw
