// What this suite registers and where; the running and the controllers come from the test kit
// (tests/support).
#pragma once

#include <string>
#include <vector>

#include "hov_run.h"

namespace hostile {

using testsupport::answerEveryRequest;
using testsupport::countRequests;
using testsupport::FakeController;
using testsupport::fatalMessage;
using testsupport::headerValue;
using testsupport::kControllerPort;
using testsupport::Outcome;
using testsupport::pathOf;
using testsupport::Peer;
using testsupport::ProgramResult;
using testsupport::reply;
using testsupport::Request;
using testsupport::Routine;
using testsupport::runHov;

/// This suite's loopback addresses: 127.0.0.200 + n, one per test, so tests can run in
/// parallel, each with a controller of its own on port 8000.
std::string address(int n);

/// instance register -H web1 -C <controller> -t tar -c -f daily
std::vector<std::string> registerArgs(const std::string& controller);

/// Starts a controller playing `routine` on address(n):8000, runs `hov instance register`
/// against it (registerArgs, or `args` when given), and collects what both sides saw.
Outcome runAgainst(int n, Routine routine, const std::vector<std::string>& args = {},
                   const std::map<std::string, std::string>& extra = {});

/// True when the text is exactly one fatal log line whose message begins with `messageStart`.
inline ::testing::AssertionResult isFatalLine(const std::string& text, const std::string& messageStart) {
  return testsupport::isFatalLineStartingWith(text, messageStart);
}

/// The controller URLs of a register run against address(n).
std::string instanceUrl(int n);
std::string policyUrl(int n);

}  // namespace hostile
