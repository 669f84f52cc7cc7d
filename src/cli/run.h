// The layer's run: everything from the process arguments to the outcome of the run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/command_tree.h"

namespace cli {

/// Adds the layer's own commands to a program's tree, in this order: help under the root (when
/// the root has subcommands), the completion-request command, and completion. Called once, by
/// the function that builds the tree.
void addLayerCommands(CommandTree& tree);

/// Resolves the words (straight to the completion-request command when they are a request)
/// and executes the chosen command. Returns nothing on success (help included), or the failure
/// for report() to print; prints no failure itself.
std::optional<Failure> run(const CommandTree& tree, const std::vector<std::string>& words);

}  // namespace cli
