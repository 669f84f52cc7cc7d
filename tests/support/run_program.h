// Runs a program as a child process and captures what it writes: the heart of every
// end-to-end test. Standard output can also be made to fail in the ways a shell can make it fail.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ProgramResult {
  std::string out;        // standard output (the one byte read, for PipeReadOneByte)
  std::string err;        // standard error, unless closed
  int status = -1;        // exit status, or -1 when killed by a signal
  int signal = 0;         // the signal that ended it, or 0
  bool timedOut = false;  // killed because it ran past the limit
};

/// What the child's standard output is.
enum class Output {
  Captured,         // a pipe read to its end
  Closed,           // fd 1 is not open
  FullDevice,       // /dev/full: every write fails with ENOSPC
  PipeReaderGone,   // a pipe whose reading end was closed before the start
  PipeReadOneByte,  // a pipe; one byte is read, then the reading end is closed (`| head -c 1`)
};

struct ProgramOptions {
  /// Variables to set (or, with no value, to remove) on top of this process's environment.
  std::map<std::string, std::optional<std::string>> env;
  std::string input;  // written to standard input, which is then closed
  /// A guard against a hung child, killed past it; far above any run's real length on a busy
  /// machine. (hov.exe under Wine in a network namespace starts a wineserver of its own: some
  /// ten seconds a run with one build beside it, too close to the twenty seconds allowed before.)
  std::chrono::milliseconds limit{120000};
  std::optional<std::string> workingDirectory;
  Output output = Output::Captured;
  bool errorClosed = false;  // fd 2 is not open
  /// A program that starts the program, with its own arguments: the child is then
  /// `launcher... program args...`.
  std::vector<std::string> launcher;
};

/// Runs `program` with `args` (without the program name) and waits for it and for the end of its
/// captured streams, at most the limit. The child starts with SIGPIPE at its default action, as
/// under a shell, although the test process ignores it.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const ProgramOptions& options = {});

/// The hov binary under test: the HOV_BINARY environment variable, else the path the build
/// compiled in.
std::string hovBinary();

/// The full path of a program found on PATH (then /usr/sbin and /sbin), or the name itself when
/// it is not found.
std::string findOnPath(const std::string& name);

}  // namespace testsupport
