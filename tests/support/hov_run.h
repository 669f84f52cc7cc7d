// Running the built hov, alone or against a fake controller, and reading what it printed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fake_controller.h"
#include "run_program.h"

namespace testsupport {

inline constexpr std::uint16_t kControllerPort = 8000;

/// Runs hov with these arguments, this process's environment without any proxy setting of the
/// machine (nor REQUEST_METHOD, nor the run settings HOV_RETRY_MAX_TIME, HOV_MAX_TIME and
/// HOV_DEBUG), and the `extra` variables.
ProgramResult runHov(const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& extra = {},
                     ProgramOptions options = {});

/// What one run of hov against a fake controller produced.
struct Outcome {
  ProgramResult run;
  std::vector<Request> requests;  // as the controller read them, in order
  int connections = 0;            // connections the controller accepted
};

/// Starts a controller playing the routine (or the script) on listenAddress port 8000, runs hov
/// with args and the extra environment, and collects what both sides saw. A controller that
/// cannot listen, or a run that does not end by itself or ends by a signal, fails the test.
Outcome runAgainst(const std::string& listenAddress, Routine routine,
                   const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& extra = {});
Outcome runAgainst(const std::string& listenAddress, Script script,
                   const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& extra = {});

/// True when the text is "YYYY/MM/DD HH:MM:SS " + message (+ "\n" unless it ends with one).
::testing::AssertionResult isFatalLogLine(const std::string& text, const std::string& message);

/// True when the text is exactly one fatal log line whose message begins with `messageStart`.
::testing::AssertionResult isFatalLineStartingWith(const std::string& text,
                                                   const std::string& messageStart);

/// The message of a fatal log line (the text after the time stamp), or the whole text.
std::string fatalMessage(const std::string& text);

/// The value of a header field of a request or reply head (first match, name without case);
/// empty when absent.
std::string headerValue(std::string_view message, std::string_view name);

}  // namespace testsupport
