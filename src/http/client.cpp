// The exchange: requests, redirects, proxies and the one connection kept between exchanges.
#include "http/client.h"

#include <boost/asio/io_context.hpp>

#include "http/dial.h"
#include "http/errors.h"
#include "http/proxy.h"
#include "http/redirect.h"
#include "http/reply_reader.h"
#include "http/request_head.h"
#include "http/socket_errors.h"
#include "http/tcp_transport.h"
#include "http/tls.h"
#include "http/url.h"

namespace http {

namespace asio = boost::asio;

namespace {

// Where a request goes: the server itself, or a proxy on its way.
struct Route {
  RequestUrl url;
  std::optional<Proxy> proxy;

  // Requests with the same key can share a connection.
  std::string key() const {
    std::string text = (url.https ? "https://" : "http://") + hostPort(url.host, url.port);
    if (proxy) text += " via " + hostPort(proxy->host, proxy->port) + " " + proxy->authorization;
    return text;
  }
};

bool hasControlCharacter(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

}  // namespace

struct Client::State {
  ClientOptions options;
  // Made on the first post: a client that never posts opens nothing.
  std::optional<asio::io_context> io;
  // Made on the first https request: the TLS library stays untouched until then.
  std::unique_ptr<TlsConnector> tls;
  // The connection of the last reply, when it can carry another request.
  std::unique_ptr<Transport> idle;
  std::string idleKey;

  std::unique_ptr<TlsConnector> makeTlsConnector() const {
    return std::make_unique<TlsConnector>(options);
  }
  std::unique_ptr<Transport> openConnection(const Route& route, std::string& cause);
  std::unique_ptr<Transport> openTunnel(asio::ip::tcp::socket socket, const Route& route,
                                        std::string& cause);
  ReplyOutcome roundTrip(const Route& route, const std::string& requestBytes);
};

std::unique_ptr<Transport> Client::State::openConnection(const Route& route, std::string& cause) {
  std::optional<asio::ip::tcp::socket> socket;
  if (route.proxy) {
    socket = dialTcp(*io, route.proxy->host, route.proxy->port, options.dialTimeout, cause);
    if (!socket) {
      cause = "proxyconnect tcp: " + cause;
      return nullptr;
    }
    if (!route.url.https) return std::make_unique<TcpTransport>(std::move(*socket));
    return openTunnel(std::move(*socket), route, cause);
  }
  socket = dialTcp(*io, route.url.host, route.url.port, options.dialTimeout, cause);
  if (!socket) return nullptr;
  if (!route.url.https) return std::make_unique<TcpTransport>(std::move(*socket));
  if (!tls) tls = makeTlsConnector();
  return tls->handshake(*io, std::move(*socket), route.url.host, options.tlsHandshakeTimeout, cause);
}

// Asks the proxy for a tunnel to the https server, then runs TLS through it.
std::unique_ptr<Transport> Client::State::openTunnel(asio::ip::tcp::socket socket,
                                                     const Route& route, std::string& cause) {
  const std::string destination = hostPort(route.url.host, route.url.port);
  TcpTransport tunnel(std::move(socket));
  boost::system::error_code ec;
  tunnel.writeAll(connectHeadBytes(destination, route.proxy->authorization), ec);
  if (ec) {
    cause = "proxyconnect tcp: " + writeFailure(ec);
    return nullptr;
  }
  const ReplyOutcome reply = readReply(tunnel, {.headOnly = true});
  if (!reply.ok) {
    cause = "proxyconnect tcp: " + reply.cause;
    return nullptr;
  }
  if (reply.reply.status < 200 || reply.reply.status > 299) {
    cause = "proxy refused the tunnel to " + destination + " with status " +
            std::to_string(reply.reply.status);
    return nullptr;
  }
  if (!tls) tls = makeTlsConnector();
  return tls->handshake(*io, tunnel.release(), route.url.host, options.tlsHandshakeTimeout, cause);
}

ReplyOutcome Client::State::roundTrip(const Route& route, const std::string& requestBytes) {
  const std::string key = route.key();
  std::unique_ptr<Transport> connection;
  bool reused = false;
  if (idle && idleKey == key && !idle->idleConnectionBroken()) {
    connection = std::move(idle);
    reused = true;
  }
  idle.reset();  // one connection at a time: any other kept connection is closed

  ReplyOutcome outcome;
  for (;;) {
    if (!connection) {
      connection = openConnection(route, outcome.cause);
      if (!connection) return outcome;
    }
    boost::system::error_code ec;
    const std::size_t written = connection->writeAll(requestBytes, ec);
    if (!ec) break;
    // A kept connection that the server had closed took none of the request: send it once
    // more on a new connection. A request that was partly written is never sent again.
    if (reused && written == 0) {
      connection.reset();
      reused = false;
      continue;
    }
    outcome.cause = writeFailure(ec);
    return outcome;
  }

  outcome = readReply(*connection);
  if (outcome.ok && outcome.reply.reusable) {
    idle = std::move(connection);
    idleKey = key;
  }
  return outcome;
}

Client::Client() : Client(ClientOptions{}) {}

Client::Client(ClientOptions options) : state_(std::make_unique<State>()) {
  state_->options = std::move(options);
  if (!state_->options.environment) state_->options.environment = platform::processEnvironment();
}

Client::~Client() = default;

PostResult Client::post(std::string_view url, std::string_view contentType,
                        std::optional<std::string_view> body) {
  State& state = *state_;
  const auto fail = [](std::string_view errorUrl, std::string_view cause) {
    return PostResult{std::nullopt, postError(errorUrl, cause)};
  };
  PlannedRequest request;
  request.url = std::string(url);
  if (hasControlCharacter(contentType)) return fail(request.url, "invalid Content-Type value");
  if (!state.io) state.io.emplace(1);

  for (int number = 1;; ++number) {
    std::string cause;
    const std::optional<RequestUrl> target = splitRequestUrl(request.url, cause);
    if (!target) return fail(request.url, cause);
    ProxyChoice choice = proxyFor(*target, state.options.environment);
    if (!choice.cause.empty()) return fail(request.url, choice.cause);
    const Route route{*target, std::move(choice.proxy)};
    const bool viaHttpProxy = route.proxy && !target->https;

    RequestHead head;
    head.method = request.method;
    head.target = viaHttpProxy ? absoluteTarget(*target) : target->target;
    head.host = target->authority;
    if (request.sendsBody) head.contentLength = body ? body->size() : 0;
    if (!contentType.empty()) head.fields.emplace_back("Content-Type", contentType);
    if (viaHttpProxy && !route.proxy->authorization.empty())
      head.fields.emplace_back("Proxy-Authorization", route.proxy->authorization);
    if (!request.referer.empty()) head.fields.emplace_back("Referer", request.referer);
    std::string bytes = requestHeadBytes(head);
    if (request.sendsBody && body) bytes += *body;

    ReplyOutcome outcome = state.roundTrip(route, bytes);
    if (!outcome.ok) return fail(request.url, outcome.cause);

    RedirectStep step =
        afterReply(request, *target, number, outcome.reply.status, outcome.reply.location);
    switch (step.kind) {
      case RedirectStep::Kind::Final:
        return PostResult{Reply{outcome.reply.status, std::move(outcome.reply.body)}, {}};
      case RedirectStep::Kind::Fail:
        return fail(step.errorUrl, step.cause);
      case RedirectStep::Kind::Follow:
        request = std::move(step.next);
        break;
    }
  }
}

}  // namespace http
