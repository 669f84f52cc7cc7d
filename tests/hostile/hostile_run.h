// Running the built hov against a hostile controller, and reading what it left behind.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "hostile_controller.h"
#include "run_program.h"

namespace hostile {

using testsupport::ProgramResult;

inline constexpr std::uint16_t kControllerPort = 8000;

/// This suite's loopback addresses: 127.0.0.200 + n, one per test, so tests can run in
/// parallel, each with a controller of its own on port 8000.
std::string address(int n);

/// instance register -H web1 -C <controller> -t tar -c -f daily
std::vector<std::string> registerArgs(const std::string& controller);

/// Runs hov with these arguments, this process's environment without any proxy setting, and
/// the `extra` variables.
ProgramResult runHov(const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& extra = {});

/// What one run of hov against a hostile controller produced.
struct Outcome {
  ProgramResult run;
  std::vector<Request> requests;  // as the controller read them
  int connections = 0;
};

/// Starts a controller playing `routine` on address(n):8000, runs `hov instance register`
/// against it (registerArgs, or `args` when given), and collects what both sides saw.
Outcome runAgainst(int n, Routine routine, const std::vector<std::string>& args = {},
                   const std::map<std::string, std::string>& extra = {});

/// How many of the requests went to this path ("/instance/", "/policy/"), query ignored.
int countRequests(const std::vector<Request>& requests, std::string_view path);

/// True when the text is exactly one fatal log line: "YYYY/MM/DD HH:MM:SS " and a message
/// that begins with `messageStart`, then a line feed.
::testing::AssertionResult isFatalLine(const std::string& text, const std::string& messageStart);

/// The message of a fatal log line (the text after the time stamp), or the whole text.
std::string fatalMessage(const std::string& text);

/// The controller URLs of a register run against address(n).
std::string instanceUrl(int n);
std::string policyUrl(int n);

}  // namespace hostile
