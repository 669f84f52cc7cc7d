// The `help` command under the root.
#pragma once

#include "cli/command.h"
#include "cli/command_tree.h"

namespace cli {

/// When the root has subcommands: adds the help command under it, after them.
void addHelpCommand(CommandTree& tree);

/// The root's help command, or nullptr when it has none.
const CommandNode* helpCommand(const CommandNode& root);
CommandNode* helpCommand(CommandNode& root);

}  // namespace cli
