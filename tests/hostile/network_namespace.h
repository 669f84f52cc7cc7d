// Running part of a test inside a network namespace of its own, where 192.0.2.10 is an address
// of the loopback device: a destination that is not loopback, so proxies apply, while no packet
// can leave the namespace.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace hostile {

/// The controller address inside the namespace.
inline constexpr const char* kNamespaceController = "192.0.2.10";

/// Runs `body` on a new thread that first enters a fresh network namespace (loopback up, with
/// 192.0.2.10/24 besides 127.0.0.1/8). Threads and processes the body starts are inside too;
/// the rest of the test process is not. Returns why the namespace could not be made (the body
/// did not run), or nothing once the body has run.
std::optional<std::string> inNetworkNamespace(const std::function<void()>& body);

}  // namespace hostile

// Runs the statements inside a namespace, or skips the test with the reason.
#define HOV_IN_NETWORK_NAMESPACE(...)                                                     \
  if (const std::optional<std::string> unavailable = ::hostile::inNetworkNamespace(__VA_ARGS__)) \
  GTEST_SKIP() << "needs a network namespace, unavailable here: " << *unavailable
