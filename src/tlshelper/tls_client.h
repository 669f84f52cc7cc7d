// The client side of a TLS handshake with OpenSSL: the system's trusted roots, the server's
// certificate checked against the name the connection was made for.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace http {

using TlsStream = boost::asio::ssl::stream<boost::asio::ip::tcp::socket>;

class TlsClient {
 public:
  /// Trusts the system's roots, and the PEM certificates in `extraTrustedPem` (for tests).
  /// Where the system keeps its roots may be set in the environment (SSL_CERT_FILE and
  /// SSL_CERT_DIR).
  TlsClient(const std::string& extraTrustedPem, const platform::Environment& environment);

  /// Runs the client handshake on the connected socket within `limit`, checking the server's
  /// certificate chain and that it names `host`. Returns nullptr with the cause on failure:
  /// "TLS handshake timeout", "TLS handshake failed: certificate verify failed (...)",
  /// "TLS handshake failed: no trusted root certificates found (...)".
  std::unique_ptr<TlsStream> handshake(boost::asio::io_context& io,
                                       boost::asio::ip::tcp::socket socket, std::string_view host,
                                       std::chrono::steady_clock::duration limit,
                                       std::string& cause);

 private:
  boost::asio::ssl::context context_{boost::asio::ssl::context::tls_client};
  bool rootsFound_ = false;
};

}  // namespace http
