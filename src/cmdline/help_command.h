// The `help` command under the root.
#pragma once

#include "cmdline/command.h"

namespace cmdline {

/// When the root has subcommands: creates the help command once, and (re)appends it last.
void addHelpCommand(CommandNode& root);

/// The root's help command, or nullptr before addHelpCommand.
CommandNode* helpCommand(CommandNode& root);

}  // namespace cmdline
