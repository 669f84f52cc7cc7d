/*
 * Opens verified TLS client connections over sockets that are already connected. The constructor
 * fills one context with trusted roots, from the places findTrustLocations names and from optional
 * PEM text, and records in rootsFound_ whether any turned up. Each handshake reads that flag
 * first, then builds a stream on the shared context, sets the peer name to expect and runs against
 * a deadline. The caller receives either the finished stream or nullptr with a one-line cause.
 */
#include "tlshelper/tls_client.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/stream.hpp>

#include "http/address.h"
#include "http/deadline.h"
#include "tlshelper/trust_roots.h"

namespace http {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = asio::ip::tcp;

namespace {

std::string handshakeFailure(const boost::system::error_code& ec, SSL* session) {
  if (ec == asio::error::eof || ec == ssl::error::stream_truncated)
    return "TLS handshake failed: unexpected EOF";
  std::string text = "TLS handshake failed: ";
  // ERR_reason_error_string returns null for a code it has no text for, and a std::string must not
  // be built from null, so ec.message() stands in.
  const char* reason = ec.category() == asio::error::get_ssl_category()
                           ? ERR_reason_error_string(static_cast<unsigned long>(ec.value()))
                           : nullptr;
  text += reason != nullptr ? std::string(reason) : ec.message();
  // The handshake error only says that verification failed; the verify result adds the ground in
  // brackets, such as an expired certificate.
  const long verification = SSL_get_verify_result(session);
  if (verification != X509_V_OK) {
    text += " (";
    text += X509_verify_cert_error_string(verification);
    text += ')';
  }
  return text;
}

// Loads the system's trusted roots into the context: its bundle and its folders (looked up by
// hash name when a chain needs them). Returns whether any root was found.
bool trustSystemRoots(ssl::context& context, const platform::Environment& environment) {
  const TrustLocations locations = findTrustLocations(environment);
  X509_STORE* store = SSL_CTX_get_cert_store(context.native_handle());
  bool found = false;
  if (!locations.bundle.empty()) found = X509_STORE_load_file(store, locations.bundle.c_str()) == 1;
  // Adding a folder succeeds even when it is empty, because OpenSSL searches it only during a
  // lookup; holdsHashedCertificates therefore decides whether it counts as a root.
  for (const std::string& folder : locations.folders) {
    if (X509_STORE_load_path(store, folder.c_str()) == 1 && holdsHashedCertificates(folder))
      found = true;
  }
  ERR_clear_error();  // a bundle without certificates leaves its complaint behind
  return found;
}

}  // namespace

TlsClient::TlsClient(const std::string& extraTrustedPem,
                     const platform::Environment& environment) {
  rootsFound_ = trustSystemRoots(context_, environment);
  boost::system::error_code failed;
  if (!extraTrustedPem.empty()) {
    context_.add_certificate_authority(asio::buffer(extraTrustedPem), failed);
    if (!failed) rootsFound_ = true;
  }
  boost::system::error_code ignored;
  // Without verify_peer a client would complete the handshake even when the chain or name check
  // fails.
  context_.set_verify_mode(ssl::verify_peer, ignored);
  SSL_CTX_set_min_proto_version(context_.native_handle(), TLS1_2_VERSION);
}

std::unique_ptr<TlsStream> TlsClient::handshake(asio::io_context& io, tcp::socket socket,
                                                std::string_view host,
                                                std::chrono::steady_clock::duration limit,
                                                std::string& cause) {
  // Without a trusted root no certificate can be verified: say so rather than blame the server.
  if (!rootsFound_) {
    cause = "TLS handshake failed: no trusted root certificates found (set SSL_CERT_FILE or "
            "SSL_CERT_DIR)";
    return nullptr;
  }
  auto stream = std::make_unique<TlsStream>(std::move(socket), context_);
  SSL* session = stream->native_handle();
  const std::string name(host);
  // Server name indication does not allow literal addresses, so these skip it and are matched
  // against the certificate's IP entries instead.
  if (!hostAddress(name)) {
    SSL_set_tlsext_host_name(session, name.c_str());  // server name indication
    SSL_set1_host(session, name.c_str());
  } else {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(session), name.c_str());
  }

  const DeadlineOutcome outcome =
      runBefore(io, stream->next_layer(), std::chrono::steady_clock::now() + limit,
                [&](auto handler) { stream->async_handshake(ssl::stream_base::client, handler); });
  // Tested before the error, so an outcome that carries both is reported as a timeout.
  if (outcome.timedOut) {
    cause = "TLS handshake timeout";
    return nullptr;
  }
  if (outcome.error) {
    cause = handshakeFailure(outcome.error, session);
    return nullptr;
  }
  return stream;
}

}  // namespace http
