#include "http/connect/dial.h"

#include <boost/asio/error.hpp>
#include <vector>

#include "http/connect/deadline.h"
#include "http/connect/socket_errors.h"
#include "http/connect/socket_options.h"
#include "http/url/url.h"

namespace http {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// The addresses to try, or an empty list with the cause.
std::vector<tcp::endpoint> lookUp(const Host& host, std::uint16_t port,
                                  std::chrono::steady_clock::time_point deadline,
                                  const ResolverSettings& resolver, std::string& cause) {
  if (host.address) return {tcp::endpoint(*host.address, port)};
  // A loopback name means this machine, whatever a hosts file or a name server would say. IPv4
  // first: what listens on loopback listens there most often, and when nothing does, the
  // failure reported is the one an administrator expects.
  if (host.loopbackName)
    return {tcp::endpoint(asio::ip::address_v4::loopback(), port),
            tcp::endpoint(asio::ip::address_v6::loopback(), port)};
  // "<nil>", the address text of a missing address, and other texts that cannot name a host are
  // not sent to a name server.
  if (host.kind != HostKind::Name) {
    cause = "dial tcp: lookup " + host.text + ": no such host";
    return {};
  }
  NameLookup found = lookUpName(host.text, deadline, resolver);
  if (found.addresses.empty()) {
    cause = "dial tcp: " + found.cause;
    return {};
  }
  std::vector<tcp::endpoint> endpoints;
  for (const asio::ip::address& address : found.addresses) endpoints.emplace_back(address, port);
  return endpoints;
}

std::string dialledText(const tcp::endpoint& endpoint) {
  return hostPort(endpoint.address().to_string(), endpoint.port());
}

enum class Attempt { Connected, Failed, TimedOut };

// One connection attempt, finished before the deadline.
Attempt connectOnce(asio::io_context& io, tcp::socket& socket, const tcp::endpoint& endpoint,
                    std::chrono::steady_clock::time_point deadline,
                    boost::system::error_code& failure) {
  socket.open(endpoint.protocol(), failure);
  if (failure) return Attempt::Failed;
  enableKeepAlive(socket, kKeepAliveTime);
  const DeadlineOutcome outcome = runBefore(
      io, socket, deadline, [&](auto handler) { socket.async_connect(endpoint, handler); });
  if (outcome.timedOut) return Attempt::TimedOut;
  failure = outcome.error;
  if (failure) {
    boost::system::error_code ignored;
    socket.close(ignored);
    return Attempt::Failed;
  }
  return Attempt::Connected;
}

}  // namespace

std::optional<tcp::socket> dialTcp(asio::io_context& io, const Host& host, std::uint16_t port,
                                   std::chrono::steady_clock::duration limit, std::string& cause,
                                   const ResolverSettings& resolver) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const std::vector<tcp::endpoint> endpoints = lookUp(host, port, deadline, resolver, cause);
  if (endpoints.empty()) return std::nullopt;
  std::string firstFailure;
  for (const tcp::endpoint& endpoint : endpoints) {
    tcp::socket socket(io);
    boost::system::error_code failure;
    if (std::chrono::steady_clock::now() >= deadline) {
      cause = "dial tcp " + dialledText(endpoint) + ": i/o timeout";
      return std::nullopt;
    }
    switch (connectOnce(io, socket, endpoint, deadline, failure)) {
      case Attempt::Connected:
        return socket;
      case Attempt::TimedOut:
        cause = "dial tcp " + dialledText(endpoint) + ": i/o timeout";
        return std::nullopt;
      case Attempt::Failed:
        if (firstFailure.empty())
          firstFailure = "dial tcp " + dialledText(endpoint) + ": " + connectFailure(failure);
        break;
    }
  }
  cause = firstFailure;
  return std::nullopt;
}

}  // namespace http
