#include "http/dial.h"

#include <boost/asio/error.hpp>
#include <vector>

#include "http/address.h"
#include "http/deadline.h"
#include "http/socket_errors.h"
#include "http/socket_options.h"
#include "http/url.h"

namespace http {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// Host names are letters, digits, '-', '_' and dots. Anything else (such as "<nil>", the
// address text of a missing address) cannot name a host, and is not sent to the resolver.
bool looksLikeHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// The addresses to try, or an empty list with the cause.
std::vector<tcp::endpoint> lookUp(asio::io_context& io, std::string_view host, std::uint16_t port,
                                  std::string& cause) {
  if (const std::optional<asio::ip::address> address = hostAddress(host))
    return {tcp::endpoint(*address, port)};
  if (!looksLikeHostName(host)) {
    cause = "dial tcp: " + lookupFailure(host, asio::error::host_not_found);
    return {};
  }
  tcp::resolver resolver(io);
  boost::system::error_code ec;
  const auto results = resolver.resolve(std::string(host), std::to_string(port),
                                        tcp::resolver::numeric_service, ec);
  if (ec || results.empty()) {
    cause = "dial tcp: " + lookupFailure(host, ec ? ec : asio::error::host_not_found);
    return {};
  }
  std::vector<tcp::endpoint> endpoints;
  for (const auto& entry : results) endpoints.push_back(entry.endpoint());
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

std::optional<tcp::socket> dialTcp(asio::io_context& io, std::string_view host, std::uint16_t port,
                                   std::chrono::steady_clock::duration limit, std::string& cause) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const std::vector<tcp::endpoint> endpoints = lookUp(io, host, port, cause);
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
