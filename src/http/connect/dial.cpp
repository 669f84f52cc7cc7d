#include "http/connect/dial.h"

#include <vector>

#include "http/connect/socket_errors.h"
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

}  // namespace

std::optional<tcp::socket> dialTcp(asio::io_context& io, const Host& host, std::uint16_t port,
                                   std::chrono::steady_clock::duration limit, std::string& cause,
                                   const ResolverSettings& resolver,
                                   const ConnectObserver& observer) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const std::vector<tcp::endpoint> endpoints = lookUp(host, port, deadline, resolver, cause);
  if (endpoints.empty()) return std::nullopt;
  StaggeredOutcome outcome = connectStaggered(io, endpoints, deadline, observer);
  if (outcome.socket) return std::move(outcome.socket);
  cause = "dial tcp " + dialledText(outcome.failedEndpoint) + ": " +
          (outcome.timedOut ? "i/o timeout" : connectFailure(outcome.error));
  return std::nullopt;
}

}  // namespace http
