/*
 * Writes command-line errors to standard error: a resolution error points to the --help of the
 * command reached, an execution error is followed by the usage block.
 */
#include "cmdline/report.h"

#include "cmdline/help.h"
#include "platform/console.h"

namespace cmdline {

void reportResolutionError(CommandNode& reached, const std::string& text) {
  platform::writeStderr("Error: " + text + "\n" + "Run '" + reached.path() +
                        " --help' for usage.\n");
}

void reportExecutionError(CommandNode& command, const std::string& text) {
  platform::writeStderr("Error: " + text + "\n" + usageBlock(command) + "\n");
}

}  // namespace cmdline
