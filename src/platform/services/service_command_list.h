#pragma once
// The outside-service commands of the automation driver as a plain list, apart from their
// registration, so that they can be run without the driver's table. See service_commands.h.
#include <vector>

#include "platform/core/command_table.h"

namespace mw {

struct ServiceCommand {
    const char* name;
    const char* help;
    CommandHandler handler;
};

const std::vector<ServiceCommand>& ServiceCommands();

}  // namespace mw
