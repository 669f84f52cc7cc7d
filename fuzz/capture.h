// Catching what a call writes to standard output and standard error (file descriptors 1 and 2)
// inside a fuzz target, so the target can check it and the fuzzer's own log stays readable.
#pragma once

#include <functional>
#include <string>

namespace fuzz {

struct Captured {
  std::string out;
  std::string err;
};

/// Sends sanitizer reports to a copy of the original standard error, so a fault found while
/// the streams are captured is still reported. Call once, before the first capture.
void keepSanitizerReportsVisible();

/// Runs `call` with fds 1 and 2 pointing at in-memory files and returns what it wrote.
Captured captureStreams(const std::function<void()>& call);

/// Writes the message to the original standard error and aborts (a finding).
[[noreturn]] void fail(const std::string& message);

}  // namespace fuzz
