// Opening one TCP connection to whichever of several addresses answers first. A name often has
// more than one address (round-robin nodes, or an IPv6 and an IPv4 address of which one path is
// broken): the first is tried alone for a short while, then the next beside it, and so on, the
// families taking turns, until one connects. A dead address then costs a fraction of a second
// instead of the whole time allowed to connect.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace http {

/// How long an attempt has to connect before the next address is tried beside it.
constexpr std::chrono::milliseconds kConnectStagger{250};

/// The order addresses are tried in: the two families take turns, starting with the family of
/// the first address; within a family the given order is kept.
///   [v6a, v6b, v4a, v4b] -> [v6a, v4a, v6b, v4b]
std::vector<boost::asio::ip::tcp::endpoint> interleaveFamilies(
    const std::vector<boost::asio::ip::tcp::endpoint>& endpoints);

/// A step of the race, told as it happens (for the trace).
struct ConnectAttemptEvent {
  enum class Kind { Started, Failed, Connected };
  Kind kind = Kind::Started;
  boost::asio::ip::tcp::endpoint endpoint;
  std::size_t number = 0;                         ///< 1 for the first address tried
  std::size_t count = 0;                          ///< the addresses in all
  std::chrono::steady_clock::duration elapsed{};  ///< since the first attempt started
  boost::system::error_code error;                ///< why it failed (Failed)
  std::size_t othersClosed = 0;  ///< attempts still waiting, closed as this one won (Connected)
};
using ConnectObserver = std::function<void(const ConnectAttemptEvent&)>;

/// The connection, or what the failure names.
struct StaggeredOutcome {
  std::optional<boost::asio::ip::tcp::socket> socket;
  /// On failure: the address the error names. When every attempt failed, the first address
  /// and its own error; when the deadline passed, the first address still waiting.
  boost::asio::ip::tcp::endpoint failedEndpoint;
  boost::system::error_code error;  ///< the first address's failure, unless timed out
  bool timedOut = false;
};

/// Connects to one of `endpoints` (at least one) by `deadline`, running `io` on the calling
/// thread. Attempts start in the order of interleaveFamilies: the next one `stagger` after the
/// last one started, or at once when an attempt fails; every attempt stays open until one
/// connects, and the others are then closed at once. `io` runs until nothing of the race is
/// left in it.
StaggeredOutcome connectStaggered(boost::asio::io_context& io,
                                  const std::vector<boost::asio::ip::tcp::endpoint>& endpoints,
                                  std::chrono::steady_clock::time_point deadline,
                                  const ConnectObserver& observer = {},
                                  std::chrono::steady_clock::duration stagger = kConnectStagger);

}  // namespace http
