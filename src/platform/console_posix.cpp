#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "platform/console.h"

namespace platform {

namespace {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

void prepareConsole() {
  // A closed reader must show as a failed write, never kill the process.
  std::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> arguments(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
  return words;
}

bool writeStdout(std::string_view bytes) { return writeAll(STDOUT_FILENO, bytes); }
bool writeStderr(std::string_view bytes) { return writeAll(STDERR_FILENO, bytes); }

}  // namespace platform
