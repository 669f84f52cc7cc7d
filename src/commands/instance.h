// The group `hov instance`.
#pragma once

#include "cli/command.h"

namespace commands {

cli::CommandNode& instanceCmd();

/// Adds `instance` under the root. Called once, before the arguments are read.
void initInstanceCmd();

}  // namespace commands
