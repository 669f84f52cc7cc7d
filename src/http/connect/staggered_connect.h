// Opening one TCP connection to whichever of several addresses answers first. A name often has
// more than one address (round-robin nodes, or an IPv6 and an IPv4 address of which one path is
// broken): the first is tried alone for a short while, then the next beside it, and so on, the
// families taking turns, until one connects. A dead address then costs a fraction of a second
// instead of the whole time allowed to connect. A race holds a few descriptors at most, and
// nothing of it is left in the io_context once it has returned.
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

/// The most attempts that wait at once. A name of many silent addresses would otherwise hold a
/// descriptor for each until the deadline, and a process with few descriptors would fail the rest
/// of its addresses, the one that answers among them. Past it the oldest attempt is closed when the
/// next one is due: with the stagger above, every attempt has two seconds to itself, through the
/// first retransmission of its SYN (one second after the first, on Linux and Windows alike).
constexpr std::size_t kMaxAttemptsInFlight = 8;

/// The order addresses are tried in: the two families take turns, starting with the family of
/// the first address; within a family the given order is kept.
///   [v6a, v6b, v4a, v4b] -> [v6a, v4a, v6b, v4b]
std::vector<boost::asio::ip::tcp::endpoint> interleaveFamilies(
    const std::vector<boost::asio::ip::tcp::endpoint>& endpoints);

/// A step of the race, told as it happens (for the trace).
struct ConnectAttemptEvent {
  /// Started: the address is due. Failed: it failed of its own. Connected: it won.
  /// NoDescriptor: no descriptor was free for it; it waits for one (error: why).
  /// GivenUp: it was still waiting and closed to make room for the next address.
  enum class Kind { Started, Failed, Connected, NoDescriptor, GivenUp };
  Kind kind = Kind::Started;
  boost::asio::ip::tcp::endpoint endpoint;
  std::size_t number = 0;                         ///< 1 for the first address tried
  std::size_t count = 0;                          ///< the addresses in all
  std::chrono::steady_clock::duration elapsed{};  ///< since the first attempt started
  boost::system::error_code error;                ///< why it failed (Failed, NoDescriptor)
  std::size_t othersClosed = 0;  ///< attempts still waiting, closed as this one won (Connected)
};
using ConnectObserver = std::function<void(const ConnectAttemptEvent&)>;

/// The connection, or what the failure names.
struct StaggeredOutcome {
  std::optional<boost::asio::ip::tcp::socket> socket;
  /// On failure: the address the error names. When every attempt failed, the first address
  /// and its own error (a time-out when it was closed to make room); when the deadline passed,
  /// the first address that did not fail of its own.
  boost::asio::ip::tcp::endpoint failedEndpoint;
  boost::system::error_code error;  ///< the first address's failure, unless timed out
  bool timedOut = false;
};

/// Connects to one of `endpoints` (at least one) by `deadline`, running `io` on the calling
/// thread. Attempts start in the order of interleaveFamilies: the next one `stagger` after the
/// last one started, or at once when an attempt fails. An attempt stays open until one connects,
/// and the others are then closed at once; but when the next is due and `maxInFlight` attempts
/// are waiting, or no descriptor is free, the oldest is closed to make room. A descriptor missing
/// otherwise (after a failure) is waited for until an attempt fails or the next is due; with no
/// attempt open, the address fails. Whatever the observer does or how long it takes, every
/// handler of the race has run by the time it returns: nothing of it is left in `io`.
StaggeredOutcome connectStaggered(boost::asio::io_context& io,
                                  const std::vector<boost::asio::ip::tcp::endpoint>& endpoints,
                                  std::chrono::steady_clock::time_point deadline,
                                  const ConnectObserver& observer = {},
                                  std::chrono::steady_clock::duration stagger = kConnectStagger,
                                  std::size_t maxInFlight = kMaxAttemptsInFlight);

}  // namespace http
