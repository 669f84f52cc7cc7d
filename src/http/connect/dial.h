// Opening TCP connections: name lookup, then the race of the addresses, within a time limit.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "http/url/host.h"
#include "http/connect/resolver.h"
#include "http/connect/staggered_connect.h"

namespace http {

/// Connects to port `port` of `host` as it was read (its address, or a name looked up first; a
/// loopback name at 127.0.0.1, then ::1, without a lookup), trying the addresses of a name as
/// connectStaggered tries them, each attempt told to `observer`, within `limit` in all, the
/// lookup included, running `io` on the calling thread. Returns nullopt with the cause on failure
/// (when every address failed, the first one's):
///   "dial tcp 192.0.2.10:8000: connect: connection refused"
///   "dial tcp [2001:db8::1]:8000: i/o timeout"
///   "dial tcp: lookup <nil>: no such host"
///   "dial tcp: lookup proxy.corp: i/o timeout"
std::optional<boost::asio::ip::tcp::socket> dialTcp(boost::asio::io_context& io, const Host& host,
                                                    std::uint16_t port,
                                                    std::chrono::steady_clock::duration limit,
                                                    std::string& cause,
                                                    const ResolverSettings& resolver = {},
                                                    const ConnectObserver& observer = {});

}  // namespace http
