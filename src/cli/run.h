// The layer's run: everything from the process arguments to the outcome of the run.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace cli {

/// Adds the layer's own commands (help, the completion-request command when the words target
/// it, completion), resolves the words, executes the chosen command and reports any error
/// on standard error. Returns the error that was reported, or none (also after help).
Error run(CommandNode& root, const std::vector<std::string>& words);

}  // namespace cli
