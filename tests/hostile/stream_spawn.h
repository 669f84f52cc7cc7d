// Running the program with standard streams that fail: output closed, a pipe whose reader is
// gone, a full device, error output closed. The child starts with SIGPIPE at its default
// action, as under a shell, so a write to a broken pipe would kill it if it did not guard.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace hostile {

enum class Output {
  Closed,            // fd 1 is not open
  FullDevice,        // fd 1 is /dev/full: every write fails with ENOSPC
  PipeReaderGone,    // fd 1 is a pipe whose reading end was closed before the start
  PipeReadOneByte,   // fd 1 is a pipe; one byte is read, then the reading end is closed
};

struct StreamRun {
  int status = -1;  // exit status, or -1 when ended by a signal
  int signal = 0;
  bool timedOut = false;
  std::string err;       // standard error, when it is captured
  std::string firstByte; // the byte read from the pipe (PipeReadOneByte)
};

/// Runs `program` with `args` and this process's environment, fd 1 as `output`, fd 2
/// captured or closed, stdin empty; kills it past the limit.
StreamRun runWithStreams(const std::string& program, const std::vector<std::string>& args,
                         Output output, bool stderrClosed,
                         std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace hostile
