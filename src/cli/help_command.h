// The `help` command under the root.
#pragma once

#include "cli/command.h"

namespace cli {

/// When the root has subcommands: creates the help command once, and (re)appends it last.
void addHelpCommand(CommandNode& root);

/// The root's help command, or nullptr before addHelpCommand.
CommandNode* helpCommand(CommandNode& root);

}  // namespace cli
