/*
 * Feeds every entry of the plain command list, in list order, to the global command table.
 */
#include "platform/services/service_commands.h"

#include "platform/core/command_table.h"
#include "platform/services/service_command_list.h"

namespace mw {

void RegisterServiceCommands() {
    for (const ServiceCommand& c : ServiceCommands()) CommandTable::Global().Add(c.name, c.help, c.handler);
}

}  // namespace mw
