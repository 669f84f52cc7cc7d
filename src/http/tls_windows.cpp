/*
 * Supplies a TlsConnector that ignores its options and fails each handshake with one fixed cause.
 */
#include "http/tls.h"

namespace http {

struct TlsConnector::Impl {};

TlsConnector::TlsConnector(const std::string&) : impl_(std::make_unique<Impl>()) {}

TlsConnector::~TlsConnector() = default;

// The socket is taken by value, so the TCP connection is closed by the time the caller has the
// null result and the cause.
std::unique_ptr<Transport> TlsConnector::handshake(boost::asio::io_context&,
                                                   boost::asio::ip::tcp::socket,
                                                   std::string_view,
                                                   std::chrono::steady_clock::duration,
                                                   std::string& cause) {
  cause = "TLS handshake failed: TLS is not available in this build";
  return nullptr;
}

}  // namespace http
