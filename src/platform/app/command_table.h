#pragma once
// Moved to platform/core so every engine area can register commands; kept while includes move over.
#include "platform/core/command_table.h"
