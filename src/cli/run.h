// The layer's run: everything from the process arguments to the outcome of the run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"

namespace cli {

/// Adds the layer's own commands (help, the completion-request command when the words target
/// it, completion), resolves the words and executes the chosen command. Returns nothing on
/// success (help included), or the failure for report() to print; prints no failure itself.
std::optional<Failure> run(CommandNode& root, const std::vector<std::string>& words);

}  // namespace cli
