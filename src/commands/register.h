// The command `hov instance register`: its flags and the registration action.
#pragma once

#include "cli/command.h"

namespace commands {

/// The register command with its five flags, all required, and the registration action.
cli::CommandNode registerCmd();

}  // namespace commands
