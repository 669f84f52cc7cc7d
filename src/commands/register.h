// The command `hov instance register`: its flags and the registration action.
#pragma once

#include "cli/command.h"

namespace commands {

cli::CommandNode& registerCmd();

/// Adds `register` under `instance`, defines its five flags and marks them required.
void initRegisterCmd();

}  // namespace commands
