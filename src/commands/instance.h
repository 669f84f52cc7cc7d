// The group `hov instance`.
#pragma once

#include "cli/command.h"

namespace commands {

/// The instance group: no action, so it shows its help.
cli::CommandNode instanceCmd();

}  // namespace commands
