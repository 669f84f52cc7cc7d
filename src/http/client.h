// The HTTP client the registration action uses: one operation, post, over one shared client
// that keeps the connection of the first exchange for the second.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
};

class Client {
 public:
  Client();
  explicit Client(ClientOptions options);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  /// Posts to the URL with this content type and either no body (Content-Length 0) or the body;
  /// follows redirects, honours the proxy settings of the environment, reuses the connection.
  PostResult post(std::string_view url, std::string_view contentType,
                  std::optional<std::string_view> body);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace http
