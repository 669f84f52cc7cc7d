// The group `hov instance`.
#pragma once

#include "cmdline/command.h"

namespace cmd {

cmdline::CommandNode& instanceCmd();

/// Adds `instance` under the root. Called once, before the arguments are read.
void initInstanceCmd();

}  // namespace cmd
