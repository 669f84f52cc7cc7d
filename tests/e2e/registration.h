// What this suite registers, where, and the exact requests that must arrive; the running and
// the controllers come from the test kit (tests/support).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hov_run.h"

namespace e2e {

using testsupport::FakeController;
using testsupport::headerValue;
using testsupport::isFatalLogLine;
using testsupport::Outcome;
using testsupport::ProgramResult;
using testsupport::reply;
using testsupport::Request;
using testsupport::runAgainst;
using testsupport::runHov;
using testsupport::Script;
using testsupport::Step;

/// A loopback address of this suite's own range, 127.0.80.n; one per test so tests can run in
/// parallel, each with its own controller on port 8000.
std::string loopback(int n);

/// instance register -H web1 -C <controller> -t tar -c -c -c -f "0 2 * * *"
std::vector<std::string> registerArgs(const std::string& controller);

/// The exact instance and policy requests, with "User-Agent: *" standing for whatever
/// identification the client sends.
std::string instanceRequest(std::string_view host, std::string_view escapedHostname);
std::string policyRequest(std::string_view host, std::string_view form);

/// The request with the User-Agent value replaced by "*" (so it compares with the above).
std::string maskUserAgent(std::string request);

}  // namespace e2e
