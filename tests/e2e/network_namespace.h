// Running a test inside a network namespace of its own, where the controller can have the
// addresses 192.0.2.10 and 2001:db8::1 on the loopback device and a proxy can be used (the
// program never sends loopback traffic through a proxy). No packet leaves the namespace.
#pragma once

namespace e2e {

/// True inside the namespace (set up on first call: lo up, 192.0.2.10/24, 2001:db8::1/64).
bool insideNetworkNamespace();

/// From the outer test process: runs the current test again in a fresh namespace and reports
/// its outcome as this test's. Skips the test, with the reason, when namespaces are unavailable.
void runCurrentTestInNetworkNamespace();

}  // namespace e2e

// Put at the top of a test body that must run inside a namespace.
#define HOV_RUN_IN_NETWORK_NAMESPACE()              \
  if (!::e2e::insideNetworkNamespace()) {           \
    ::e2e::runCurrentTestInNetworkNamespace();      \
    return;                                         \
  }
