#include "cli/report.h"

#include "cli/help.h"
#include "platform/console.h"

namespace cli {

void reportResolutionError(CommandNode& reached, const std::string& text) {
  platform::writeStderr("Error: " + text + "\n" + "Run '" + reached.path() +
                        " --help' for usage.\n");
}

void reportExecutionError(CommandNode& command, const std::string& text) {
  platform::writeStderr("Error: " + text + "\n" + usageBlock(command) + "\n");
}

}  // namespace cli
