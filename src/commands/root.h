// The root command `hov`, the program's command tree and its entry into the command-line layer.
#pragma once

#include "cli/command.h"
#include "cli/command_tree.h"

namespace commands {

/// The root of the command tree, with the banner as its long description.
cli::CommandNode rootCmd();

/// The program's command tree: the root, `instance` under it and `register` under that, then
/// the layer's help and completion commands. Built once per process, before any argument is
/// read; the manual pages are written from the same tree.
cli::CommandTree commandTree();

/// Builds the command tree, runs it against the process arguments, reports a failure and
/// returns the exit status: 0 on success or help, 1 after a failure of any kind.
int Execute(int argc, char** argv);

}  // namespace commands
