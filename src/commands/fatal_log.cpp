#include "commands/fatal_log.h"

#include "platform/clock.h"
#include "platform/console.h"

namespace commands {

std::string fatalLogLine(std::string_view timestamp, std::string_view message) {
  std::string line;
  line.reserve(timestamp.size() + message.size() + 2);
  line += timestamp;
  line += ' ';
  line += message;
  if (line.back() != '\n') line += '\n';
  return line;
}

void fatal(std::string_view message) {
  // One write, so the line is not interleaved with other output; a failed write cannot be
  // reported anywhere, and the exit status still tells.
  platform::writeStderr(fatalLogLine(platform::localTimestamp(), message));
  platform::exitNow(1);
}

}  // namespace commands
