// TLS for https URLs (reached only through redirects). Each platform has its own
// implementation file: OpenSSL, linked into the program, on Linux (tls_posix.cpp); the
// platform's own TLS on Windows (tls_windows.cpp). Nothing of TLS is touched before the first
// TlsConnector is made, which the client does only when an https URL is requested.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/url/host.h"
#include "http/connect/transport.h"
#include "platform/environment.h"

namespace http {

struct TlsSettings {
  /// Where a system keeps its roots may be set here (SSL_CERT_FILE and SSL_CERT_DIR on Linux).
  platform::Environment environment;
  /// PEM certificates trusted besides the system's roots (for tests).
  std::string extraTrustedCertificates;
  /// When set, every read and write of a TLS connection ends by then.
  std::optional<std::chrono::steady_clock::time_point> runDeadline;
  /// Told each line about the trusted roots for the trace (a root skipped as damaged, a bound
  /// reached): what happened, and the path it happened in; may be empty.
  std::function<void(std::string_view what, std::string_view path)> trustNote;
};

class TlsConnector {
 public:
  /// Trusts the system's roots, and the extra certificates of the settings.
  explicit TlsConnector(const TlsSettings& settings);
  ~TlsConnector();
  TlsConnector(const TlsConnector&) = delete;
  TlsConnector& operator=(const TlsConnector&) = delete;

  /// Runs the client handshake on the connected socket within `limit`, checking the server's
  /// certificate chain and that it names `host`: its address, or its name without the final
  /// dot (Host::certificateName, also sent as the server name indication). Returns nullptr with
  /// the cause on failure:
  /// "TLS handshake timeout", "TLS handshake failed: certificate verify failed (...)",
  /// "TLS handshake failed: no trusted root certificates found (...)".
  std::unique_ptr<Transport> handshake(boost::asio::io_context& io,
                                       boost::asio::ip::tcp::socket socket, const Host& host,
                                       std::chrono::steady_clock::duration limit,
                                       std::string& cause);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace http
