// Runs a program as a child process and captures what it writes: the heart of every
// end-to-end test.
#pragma once

#include <spawn.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ProgramResult {
  std::string out;
  std::string err;
  int status = -1;        // exit status, or -1 when killed by a signal
  int signal = 0;         // the signal that ended it, or 0
  bool timedOut = false;  // killed because it ran past the limit
};

struct ProgramOptions {
  /// Variables to set (or, with no value, to remove) on top of this process's environment.
  std::map<std::string, std::optional<std::string>> env;
  std::string input;  // written to standard input, which is then closed
  std::chrono::milliseconds limit{20000};
  std::optional<std::string> workingDirectory;
};

/// Runs `program` with `args` (without the program name) and waits for it, at most the limit.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const ProgramOptions& options = {});

/// The hov binary under test: the HOV_BINARY environment variable, else the path the build
/// compiled in.
std::string hovBinary();

/// Makes a child spawned with these (initialised) attributes start with SIGPIPE at its default
/// action, as under a shell, although the test process ignores it.
void restoreSigpipeInChild(posix_spawnattr_t& attributes);

}  // namespace testsupport
