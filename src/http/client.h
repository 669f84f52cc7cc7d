// The HTTP client the registration action uses: one operation, post, over one shared client
// that keeps the connection of the first exchange for the second.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/trace/trace.h"
#include "platform/environment.h"

namespace http {

struct Reply {
  int status = 0;
  /// The body as read to its end (gzip decoded when the reply said so). A read error or a
  /// damaged gzip stream ends the body with the bytes read until then.
  std::string body;
};

/// A reply, or the error text of the exchange: Post "<url>": <cause>.
struct PostResult {
  std::optional<Reply> reply;
  std::string error;
};

/// A moment by which everything the client does must be over.
struct RunLimit {
  std::chrono::steady_clock::time_point deadline;
  /// What the limit is called in the cause of a failure it ends: "HOV_MAX_TIME (30s)" makes
  /// "no answer within HOV_MAX_TIME (30s)".
  std::string name;
};

/// The clock, the sleep and the dice of retries. Empty members are the real ones; tests give
/// their own, so that no test waits for a backoff.
struct RetryClock {
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<std::chrono::system_clock::time_point()> wallNow;  ///< dates Retry-After
  std::function<void(std::chrono::nanoseconds)> sleep;
  std::function<double()> random;  ///< uniform in [0, 1)
};

/// Settings of a client. The defaults are the program's; tests shorten the limits, give their
/// own environment and trust their own certificates.
struct ClientOptions {
  /// Time allowed to open a TCP connection (to the server or to a proxy).
  std::chrono::milliseconds dialTimeout{30000};
  /// Time allowed for a TLS handshake.
  std::chrono::milliseconds tlsHandshakeTimeout{10000};
  /// Reads an environment variable (nullopt when unset); empty means the process environment.
  platform::Environment environment;
  /// PEM certificates trusted besides the system's roots.
  std::string extraTrustedCertificates;
  /// DNS servers asked in place of the system's ("127.0.0.1:5353"; Linux only); empty: the
  /// system's /etc/hosts and /etc/resolv.conf.
  std::string nameServers;
  /// When set, a request that failed before a connection was made, or was answered 429 or
  /// 503, is made again, as long as the next attempt can start within this time of the
  /// client's first request (and before the run limit). Unset: never made again.
  std::optional<std::chrono::nanoseconds> retryBudget;
  RetryClock retryClock;
  /// When set, every step (connecting, writing, reading, waiting) ends by its deadline, and a
  /// failure after it has the cause "no answer within <name>".
  std::optional<RunLimit> runLimit;
  /// Where the steps are traced; none by default.
  Trace trace;
};

class Client {
 public:
  Client();
  explicit Client(ClientOptions options);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  /// Posts to the URL with this content type and either no body (Content-Length 0) or the body;
  /// follows redirects, honours the proxy settings of the environment, reuses connections (one
  /// kept for each server and proxy route used), and makes a failed request again as the
  /// options allow. Every failure, running out of memory included, is an error of the result.
  PostResult post(std::string_view url, std::string_view contentType,
                  std::optional<std::string_view> body);

 private:
  struct State;  // the client's connections and settings, and the exchange (client.cpp)
  std::unique_ptr<State> state_;
};

}  // namespace http
