// The root command `hov` and the program's entry into the command-line layer.
#pragma once

#include "cli/command.h"

namespace commands {

/// The root of the command tree, with the banner as its long description.
cli::CommandNode& rootCmd();

/// Adds the program's own commands under the root, in a fixed order. Call once per process;
/// Execute calls it before reading any argument.
void buildTree();

/// Builds the command tree, runs it against the process arguments, reports a failure and
/// returns the exit status: 0 on success or help, 1 after a failure of any kind.
int Execute(int argc, char** argv);

}  // namespace commands
