#include "cli/completion/debug_log.h"

#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/environment.h"

namespace cli {

void logCompletionError(std::string_view text) {
  std::string line = "[Debug] [Error] ";
  line.append(text).append("\n");
  platform::writeStderr(line);

  // The same file the shell scripts trace into, so one file tells the whole story of a Tab press.
  std::optional<std::string> path = platform::environmentVariable("BASH_COMP_DEBUG_FILE");
  if (path && !path->empty()) platform::appendToFile(*path, line);
}

}  // namespace cli
