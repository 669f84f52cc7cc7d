// Registering against the tests' controllers: the command the suites run, the loopback addresses
// their controllers listen on, and the URLs and exact requests that must arrive. The running and
// the controllers themselves are in hov_run.h and fake_controller.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hov_run.h"

namespace testsupport {

/// The loopback address 127.0.80.n. Each test takes an n of its own, so that tests run in
/// parallel, each with a controller of its own on port 8000; each suite takes its numbers from a
/// block of its own: tests/e2e 1-99, tests/hostile 200-249.
std::string loopback(int n);

/// instance register -H web1 -C <controller> -t tar -c -c -c -f "0 2 * * *"
std::vector<std::string> registerArgs(const std::string& controller);

/// The URLs that registerArgs(controller) posts to, as the fatal line names them:
/// http://<controller>:8000/instance/?hostname=web1 and http://<controller>:8000/policy/.
std::string instanceUrl(const std::string& controller);
std::string policyUrl(const std::string& controller);

/// The exact instance and policy requests, with "User-Agent: *" standing for whatever
/// identification the client sends.
std::string instanceRequest(std::string_view host, std::string_view escapedHostname);
std::string policyRequest(std::string_view host, std::string_view form);

/// The request with the User-Agent value replaced by "*" (so it compares with the above).
std::string maskUserAgent(std::string request);

}  // namespace testsupport
