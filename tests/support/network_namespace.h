// A network namespace of the test's own, where the controller can have addresses other than
// loopback (192.0.2.10-12 and 2001:db8::1, on the loopback device) and a proxy can be used (the
// program never sends loopback traffic through one). No packet leaves the namespace.
#pragma once

#include <string>

#include "skip.h"

namespace testsupport {

/// The controller's IPv4 and IPv6 addresses inside the namespace.
inline constexpr const char* kNamespaceController = "192.0.2.10";
inline constexpr const char* kNamespaceControllerV6 = "2001:db8::1";

/// Moves the calling thread into a fresh network namespace with the addresses above, for the
/// object's lifetime; the destructor moves it back. Programs, threads and sockets the thread
/// starts meanwhile belong to the new namespace; the rest of the process stays outside.
class NetworkNamespace {
 public:
  NetworkNamespace();
  ~NetworkNamespace();
  NetworkNamespace(const NetworkNamespace&) = delete;
  NetworkNamespace& operator=(const NetworkNamespace&) = delete;

  /// Why no namespace could be made (the thread stayed where it was); empty once inside.
  const std::string& unavailable() const { return unavailable_; }
  /// Why the addresses could not be set up inside; empty when they were.
  const std::string& setupError() const { return setupError_; }

 private:
  int original_ = -1;  // the namespace the thread came from
  std::string unavailable_;
  std::string setupError_;
};

}  // namespace testsupport

// Put at the top of a test body: the rest of the test runs inside a namespace of its own, or the
// test is skipped with the reason when namespaces are unavailable here (on CI: fails).
#define HOV_ENTER_NETWORK_NAMESPACE()                                                              \
  ::testsupport::NetworkNamespace hovNetworkNamespace;                                             \
  if (!hovNetworkNamespace.unavailable().empty()) {                                                \
    HOV_SKIP("needs a network namespace, unavailable here: " + hovNetworkNamespace.unavailable()); \
  }                                                                                                \
  ASSERT_EQ(hovNetworkNamespace.setupError(), "") << "setting up the namespace's addresses"
