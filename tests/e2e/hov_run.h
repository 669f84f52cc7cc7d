// Running the built hov against a fake controller, and the shapes of what it sends and prints.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fake_server.h"
#include "run_program.h"

namespace e2e {

using testsupport::ProgramResult;

inline constexpr unsigned short kControllerPort = 8000;

/// A loopback address of this suite's own range, 127.0.80.n; one per test so tests can run in
/// parallel, each with its own controller on port 8000.
std::string loopback(int n);

/// Runs hov with these arguments, this process's environment without any proxy setting of the
/// machine, and the `extra` variables.
ProgramResult runHov(const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& extra = {});

/// What one run of hov against a scripted controller produced.
struct Outcome {
  ProgramResult run;
  std::vector<Received> requests;  // as the controller got them, in order
  int connections = 0;             // connections the controller accepted
};

/// Starts a scripted controller on listenAddress port 8000, runs hov with args and the extra
/// environment, and collects what both sides saw. A controller that cannot listen fails the test.
Outcome runAgainst(const std::string& listenAddress, std::vector<Step> script,
                   const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& extra = {});

/// instance register -H web1 -C <controller> -t tar -c -c -c -f "0 2 * * *"
std::vector<std::string> registerArgs(const std::string& controller);

/// The exact instance and policy requests, with "User-Agent: *" standing for whatever
/// identification the client sends.
std::string instanceRequest(std::string_view host, std::string_view escapedHostname);
std::string policyRequest(std::string_view host, std::string_view form);

/// The request with the User-Agent value replaced by "*" (so it compares with the above).
std::string maskUserAgent(std::string request);

/// The value of a header field of a request or reply head (first match, name without case);
/// empty when absent.
std::string headerValue(std::string_view message, std::string_view name);

/// True when the text is "YYYY/MM/DD HH:MM:SS " + message (+ "\n" unless it ends with one).
::testing::AssertionResult isFatalLogLine(const std::string& text, const std::string& message);

/// The full path of a program found on PATH, or the name itself when it is not found.
std::string findOnPath(const std::string& name);

/// The bytes compressed as one gzip member.
std::string gzip(std::string_view bytes);

}  // namespace e2e
