// The two presentations of command-line errors, on standard error.
#pragma once

#include <string>

#include "cli/command.h"

namespace cli {

/// "Error: <text>\n" and "Run '<path> --help' for usage.\n".
void reportResolutionError(CommandNode& reached, const std::string& text);
/// "Error: <text>\n", the command's usage block and one more line break.
void reportExecutionError(CommandNode& command, const std::string& text);

}  // namespace cli
