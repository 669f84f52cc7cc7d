// The exchange: requests, redirects, proxies, retries and the connections kept between
// exchanges.
#include "http/client.h"

#include <boost/asio/io_context.hpp>
#include <map>
#include <new>
#include <random>
#include <thread>

#include "http/connect/dial.h"
#include "http/exchange/errors.h"
#include "http/url/proxy.h"
#include "http/exchange/redirect.h"
#include "http/exchange/reply_reader.h"
#include "http/exchange/request_head.h"
#include "http/exchange/retry.h"
#include "http/connect/socket_errors.h"
#include "http/connect/tcp_transport.h"
#include "http/connect/tls.h"
#include "http/trace/trace_connect.h"
#include "http/trace/trace_exchange.h"
#include "http/trace/trace_names.h"
#include "http/url/url.h"
#include "text/ascii.h"

namespace http {

namespace asio = boost::asio;
namespace chrono = std::chrono;
using SteadyTime = chrono::steady_clock::time_point;

namespace {

// Where a request goes: the server itself, or a proxy on its way.
struct Route {
  RequestUrl url;
  std::optional<Proxy> proxy;

  // Requests with the same key can share a connection.
  std::string key() const {
    std::string text = (url.https ? "https://" : "http://") + hostPort(url.host.text, url.port);
    if (proxy)
      text += " via " + hostPort(proxy->host.text, proxy->port) + " " + proxy->authorization;
    return text;
  }
};

// The bytes of a planned request on its route: the head, then the body when it sends one.
std::string requestBytes(const PlannedRequest& request, const Route& route,
                         std::string_view contentType, std::optional<std::string_view> body) {
  const bool viaHttpProxy = route.proxy && !route.url.https;
  RequestHead head;
  head.method = request.method;
  head.target = viaHttpProxy ? absoluteTarget(route.url) : route.url.target;
  head.host = route.url.authority;
  if (request.sendsBody) head.contentLength = body ? body->size() : 0;
  if (!contentType.empty()) head.fields.emplace_back("Content-Type", contentType);
  if (viaHttpProxy && !route.proxy->authorization.empty())
    head.fields.emplace_back("Proxy-Authorization", route.proxy->authorization);
  if (!request.referer.empty()) head.fields.emplace_back("Referer", request.referer);
  std::string bytes = requestHeadBytes(head);
  if (request.sendsBody && body) bytes += *body;
  return bytes;
}

// The real clock, sleep and dice for whatever the options leave empty.
RetryClock completed(RetryClock clock) {
  if (!clock.now) clock.now = [] { return chrono::steady_clock::now(); };
  if (!clock.wallNow) clock.wallNow = [] { return chrono::system_clock::now(); };
  if (!clock.sleep)
    clock.sleep = [](chrono::nanoseconds wait) { std::this_thread::sleep_for(wait); };
  if (!clock.random) {
    // Seeded apart per process: a fleet started in the same instant must not draw alike.
    auto engine = std::make_shared<std::mt19937_64>(
        std::random_device{}() ^
        static_cast<std::uint64_t>(chrono::steady_clock::now().time_since_epoch().count()));
    clock.random = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
  }
  return clock;
}

}  // namespace

struct Client::State {
  ClientOptions options;
  // Made on the first post: a client that never posts opens nothing.
  std::optional<asio::io_context> io;
  // Made on the first https request: the TLS library stays untouched until then.
  std::unique_ptr<TlsConnector> tls;
  // For each route (Route::key), the connection of its last reply when that can carry another
  // request: a registration redirected to https keeps its plain and its TLS connection.
  std::map<std::string, std::unique_ptr<Transport>> idle;
  // When the first request started: the retry budget counts from here.
  std::optional<SteadyTime> firstRequest;

  std::unique_ptr<TlsConnector> makeTlsConnector() const {
    return std::make_unique<TlsConnector>(
        TlsSettings{options.environment, options.extraTrustedCertificates, runDeadline(),
                    [trace = options.trace](std::string_view what, std::string_view path) {
                      trace.line(std::string(what) + traceText(path));
                    }});
  }

  std::optional<SteadyTime> runDeadline() const {
    if (!options.runLimit) return std::nullopt;
    return options.runLimit->deadline;
  }
  bool pastRunLimit() const {
    return options.runLimit && chrono::steady_clock::now() >= options.runLimit->deadline;
  }
  // A step's own time limit, shortened to what is left of the run.
  chrono::steady_clock::duration limited(chrono::steady_clock::duration limit) const {
    if (!options.runLimit) return limit;
    const auto left = options.runLimit->deadline - chrono::steady_clock::now();
    return std::max(chrono::steady_clock::duration::zero(), std::min(limit, left));
  }

  std::optional<asio::ip::tcp::socket> dial(const Host& host, std::uint16_t port,
                                            std::string_view what, std::string& cause);
  std::unique_ptr<Transport> openConnection(const Route& route, std::string& cause,
                                            bool& notConnected);
  std::unique_ptr<Transport> openTunnel(asio::ip::tcp::socket socket, const Route& route,
                                        std::string& cause);
  ReplyOutcome roundTrip(const Route& route, const std::string& requestBytes, bool& notConnected);
  ReplyOutcome send(const Route& route, const std::string& requestBytes);
  PostResult postFollowingRedirects(std::string_view url, std::string_view contentType,
                                    std::optional<std::string_view> body);
};

// Opens a TCP connection and traces where it went and how long it took (and, for a name with
// several addresses, each address tried).
std::optional<asio::ip::tcp::socket> Client::State::dial(const Host& host, std::uint16_t port,
                                                         std::string_view what,
                                                         std::string& cause) {
  const auto started = chrono::steady_clock::now();
  ResolverSettings resolver{options.nameServers};
  resolver.skipped = [&](const SkippedResolverFile& file) {
    traceSkippedResolverFile(options.trace, file);
  };
  std::optional<asio::ip::tcp::socket> socket =
      dialTcp(*io, host, port, limited(options.dialTimeout), cause, resolver,
              [&](const ConnectAttemptEvent& event) { traceConnectAttempt(options.trace, event); });
  const auto took = chrono::steady_clock::now() - started;
  if (!options.trace.steps()) return socket;
  if (socket) {
    boost::system::error_code ec;
    const auto peer = socket->remote_endpoint(ec);
    // The host as dialled comes from a URL or a proxy setting: shown as the trace shows text
    // from outside.
    const std::string address = ec ? traceText(hostPort(host.text, port))
                                   : hostPort(peer.address().to_string(), peer.port());
    options.trace.line(std::string(what) + " " + address + " in " + traceDuration(took));
  } else {
    options.trace.line("no connection after " + traceDuration(took) + ": " + traceText(cause));
  }
  return socket;
}

std::unique_ptr<Transport> Client::State::openConnection(const Route& route, std::string& cause,
                                                         bool& notConnected) {
  std::optional<asio::ip::tcp::socket> socket;
  if (route.proxy) {
    socket = dial(route.proxy->host, route.proxy->port, "connected to the proxy", cause);
    if (!socket) {
      cause = "proxyconnect tcp: " + cause;
      notConnected = true;
      return nullptr;
    }
    if (!route.url.https) return std::make_unique<TcpTransport>(std::move(*socket), runDeadline());
    return openTunnel(std::move(*socket), route, cause);
  }
  socket = dial(route.url.host, route.url.port, "connected to", cause);
  if (!socket) {
    notConnected = true;
    return nullptr;
  }
  if (!route.url.https) return std::make_unique<TcpTransport>(std::move(*socket), runDeadline());
  if (!tls) tls = makeTlsConnector();
  return tls->handshake(*io, std::move(*socket), route.url.host,
                        limited(options.tlsHandshakeTimeout), cause);
}

// Asks the proxy for a tunnel to the https server, then runs TLS through it.
std::unique_ptr<Transport> Client::State::openTunnel(asio::ip::tcp::socket socket,
                                                     const Route& route, std::string& cause) {
  const std::string destination = hostPort(route.url.host.text, route.url.port);
  TcpTransport tunnel(std::move(socket), runDeadline());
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
  return tls->handshake(*io, tunnel.release(), route.url.host, limited(options.tlsHandshakeTimeout),
                        cause);
}

ReplyOutcome Client::State::roundTrip(const Route& route, const std::string& requestBytes,
                                      bool& notConnected) {
  const std::string key = route.key();
  std::unique_ptr<Transport> connection;
  bool reused = false;
  if (const auto kept = idle.find(key); kept != idle.end()) {
    std::unique_ptr<Transport> candidate = std::move(kept->second);
    idle.erase(kept);
    if (!candidate->idleConnectionBroken()) {
      connection = std::move(candidate);
      reused = true;
      options.trace.line("reusing the connection");
    }
  }

  ReplyOutcome outcome;
  const Trace& trace = options.trace;
  auto written = chrono::steady_clock::now();
  for (;;) {
    if (!connection) {
      connection = openConnection(route, outcome.cause, notConnected);
      if (!connection) return outcome;
    }
    traceRequest(trace, requestBytes);
    written = chrono::steady_clock::now();
    boost::system::error_code ec;
    const std::size_t sent = connection->writeAll(requestBytes, ec);
    if (!ec) break;
    // A kept connection that the server had closed took none of the request: send it once
    // more on a new connection. A request that was partly written is never sent again.
    if (reused && sent == 0 && ec != asio::error::timed_out) {
      trace.line("the kept connection was closed: opening a new one");
      connection.reset();
      reused = false;
      continue;
    }
    outcome.cause = writeFailure(ec);
    return outcome;
  }

  outcome = readReply(*connection, {.keepFields = trace.details()});
  if (outcome.ok) traceReply(trace, outcome.reply, chrono::steady_clock::now() - written);
  if (outcome.ok && outcome.reply.reusable) idle[key] = std::move(connection);
  return outcome;
}

// One request, made again while it failed in a way that shows the server did not act on it
// and the next attempt can start within the retry budget and the run limit.
ReplyOutcome Client::State::send(const Route& route, const std::string& requestBytes) {
  const RetryClock& clock = options.retryClock;
  if (!firstRequest) firstRequest = clock.now();
  for (int retry = 0;; ++retry) {
    bool notConnected = false;
    ReplyOutcome outcome = roundTrip(route, requestBytes, notConnected);
    if (!options.retryBudget || pastRunLimit()) return outcome;
    const std::optional<RetryReason> reason = retryReason(outcome, notConnected, clock.wallNow());
    if (!reason) return outcome;

    const chrono::nanoseconds wait =
        retryWait(retry, reason->retryAfter.value_or(chrono::nanoseconds(0)), clock.random());
    std::string why = traceText(reason->text);
    if (outcome.ok && !outcome.reply.retryAfter.empty())
      why += ", Retry-After " + traceTextWithin(outcome.reply.retryAfter, kKeptTextBytes);
    const SteadyTime next = clock.now() + wait;
    if (next - *firstRequest > *options.retryBudget) {
      options.trace.line("no retry: " + why + "; a wait of " + traceDuration(wait) +
                         " would end after the retry time");
      return outcome;
    }
    if (options.runLimit && next >= options.runLimit->deadline) {
      options.trace.line("no retry: " + why + "; a wait of " + traceDuration(wait) +
                         " would end after " + options.runLimit->name);
      return outcome;
    }
    options.trace.line("retry " + std::to_string(retry + 1) + " in " + traceDuration(wait) + ": " +
                       why);
    clock.sleep(wait);
  }
}

Client::Client() : Client(ClientOptions{}) {}

Client::Client(ClientOptions options) : state_(std::make_unique<State>()) {
  state_->options = std::move(options);
  if (!state_->options.environment) state_->options.environment = platform::processEnvironment();
  state_->options.retryClock = completed(std::move(state_->options.retryClock));
}

Client::~Client() = default;

// The exchange of Client::post, with its redirects.
PostResult Client::State::postFollowingRedirects(std::string_view url, std::string_view contentType,
                                                 std::optional<std::string_view> body) {
  const Trace& trace = options.trace;
  const auto fail = [](std::string_view errorUrl, std::string_view cause) {
    return PostResult{std::nullopt, postError(errorUrl, cause)};
  };
  PlannedRequest request;
  request.url = std::string(url);
  if (text::hasControlCharacter(contentType))
    return fail(request.url, "invalid Content-Type value");
  if (!io) io.emplace(1);

  for (int number = 1;; ++number) {
    std::string cause;
    const std::optional<RequestUrl> target = splitRequestUrl(request.url, cause);
    if (!target) return fail(request.url, cause);
    ProxyChoice choice = proxyFor(*target, options.environment);
    if (!choice.cause.empty()) return fail(request.url, choice.cause);
    traceProxy(trace, request.url, choice);
    const Route route{*target, std::move(choice.proxy)};
    ReplyOutcome outcome = send(route, requestBytes(request, route, contentType, body));
    if (!outcome.ok) {
      if (pastRunLimit()) return fail(request.url, "no answer within " + options.runLimit->name);
      return fail(request.url, outcome.cause);
    }

    RedirectStep step =
        afterReply(request, *target, number, outcome.reply.status, outcome.reply.location);
    switch (step.kind) {
      case RedirectStep::Kind::Final:
        return PostResult{Reply{outcome.reply.status, std::move(outcome.reply.body)}, {}};
      case RedirectStep::Kind::Fail: return fail(step.errorUrl, step.cause);
      case RedirectStep::Kind::Follow:
        traceRedirect(trace, outcome.reply.status, step.next);
        request = std::move(step.next);
        break;
    }
  }
}

PostResult Client::post(std::string_view url, std::string_view contentType,
                        std::optional<std::string_view> body) {
  // A fault below is the failure of this exchange, never the end of the process. The kept
  // connections may be out of step after it.
  const auto failed = [&](std::string_view cause) {
    state_->idle.clear();
    return PostResult{std::nullopt, postError(url, cause)};
  };
  try {
    return state_->postFollowingRedirects(url, contentType, body);
  } catch (const std::bad_alloc&) {
    return failed("out of memory");
  } catch (const std::exception& fault) {
    return failed(std::string("internal error: ") + fault.what());
  }
}

}  // namespace http
