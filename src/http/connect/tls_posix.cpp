// TLS on Linux with OpenSSL, linked into the program, through Asio's SSL stream. The library is
// initialised on the first https connection, never at start-up, and reads no configuration
// file: the static library would look for one at the build machine's path, which on another
// system means nothing or something else. The policy is set here instead: TLS 1.2 at least, the
// library's default security level, the peer's chain verified against the system's trusted roots
// and its certificate checked against the host name (or address) the connection was made for.
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>
#include <optional>

#include "http/url/address.h"
#include "http/connect/bundle_lookup.h"
#include "http/connect/deadline.h"
#include "http/connect/pem_certificate.h"
#include "http/connect/tcp_transport.h"
#include "http/connect/tls.h"
#include "http/connect/trust_roots.h"

namespace http {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = asio::ip::tcp;

namespace {

// Reads and writes end by the run's deadline, when it has one.
class TlsTransport : public Transport {
 public:
  TlsTransport(asio::io_context& io, tcp::socket socket, ssl::context& context,
               std::optional<std::chrono::steady_clock::time_point> deadline)
      : io_(io), stream_(std::move(socket), context), deadline_(deadline) {}

  std::size_t readSome(char* into, std::size_t size, boost::system::error_code& ec) override {
    const std::size_t n =
        readSomeBefore(io_, stream_, stream_.next_layer(), deadline_, asio::buffer(into, size), ec);
    // A peer that closes without a TLS close message ends the stream all the same; the
    // framing of the reply tells whether anything is missing.
    if (ec == ssl::error::stream_truncated) ec = asio::error::eof;
    return n;
  }

  std::size_t writeAll(std::string_view bytes, boost::system::error_code& ec) override {
    return writeAllBefore(io_, stream_, stream_.next_layer(), deadline_,
                          asio::buffer(bytes.data(), bytes.size()), ec);
  }

  bool idleConnectionBroken() override {
    return SSL_pending(stream_.native_handle()) > 0 || idleSocketBroken(stream_.next_layer());
  }

  ssl::stream<tcp::socket>& stream() { return stream_; }

 private:
  asio::io_context& io_;
  ssl::stream<tcp::socket> stream_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

// Initialises the library once, without its configuration file. Every later initialisation the
// library makes for itself (when a context is made, say) finds the configuration step done.
bool initialiseWithoutConfiguration() {
  static const bool done =
      OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_CONFIG | OPENSSL_INIT_LOAD_SSL_STRINGS |
                           OPENSSL_INIT_LOAD_CRYPTO_STRINGS,
                       nullptr) == 1;
  return done;
}

std::string handshakeFailure(const boost::system::error_code& ec, SSL* session) {
  if (ec == asio::error::eof || ec == ssl::error::stream_truncated)
    return "TLS handshake failed: unexpected EOF";
  std::string text = "TLS handshake failed: ";
  const char* reason = ec.category() == asio::error::get_ssl_category()
                           ? ERR_reason_error_string(static_cast<unsigned long>(ec.value()))
                           : nullptr;
  text += reason != nullptr ? std::string(reason) : ec.message();
  const long verification = SSL_get_verify_result(session);
  if (verification != X509_V_OK) {
    text += " (";
    text += X509_verify_cert_error_string(verification);
    text += ')';
  }
  return text;
}

// Makes the context trust the system's roots and the settings' extra certificates: those of the
// bundle looked up by subject when a chain needs them, then those of the folders by hash name.
// Returns whether any root was found.
bool trustSystemRoots(ssl::context& context, const TlsSettings& settings) {
  const TrustLocations locations = findTrustLocations(settings.environment);
  X509_STORE* store = SSL_CTX_get_cert_store(context.native_handle());
  TrustSources sources{locations.bundle, {}, locations.folders};
  if (!settings.extraTrustedCertificates.empty())
    sources.bundles.push_back(
        {settings.extraTrustedCertificates, "the extra trusted certificates"});
  bool found = lookUpBundles(store, std::move(sources), settings.trustNote, TrustLimits{},
                             settings.runDeadline) > 0;
  for (const std::string& folder : locations.folders) {
    const HashedFolder held = holdsHashedCertificates(folder);
    found = found || held.found;
    if (held.cut && settings.trustNote)
      settings.trustNote("trusted roots: no certificate under a hash name among the first " +
                             std::to_string(kListedEntries) + " entries listed, in ",
                         folder);
  }
  return found;
}

}  // namespace

struct TlsConnector::Impl {
  // Made after the library is initialised (see the constructor); none when that failed.
  std::optional<ssl::context> context;
  std::string setupFailure;
  bool rootsFound = false;
  std::optional<std::chrono::steady_clock::time_point> runDeadline;
};

TlsConnector::TlsConnector(const TlsSettings& settings) : impl_(std::make_unique<Impl>()) {
  impl_->runDeadline = settings.runDeadline;
  if (!initialiseWithoutConfiguration()) {
    impl_->setupFailure = "TLS handshake failed: the TLS library could not be initialised";
    return;
  }
  try {
    impl_->context.emplace(ssl::context::tls_client);
  } catch (const boost::system::system_error& failure) {
    impl_->setupFailure = "TLS handshake failed: " + failure.code().message();
    return;
  }
  ssl::context& context = *impl_->context;
  // Nothing of TLS reads a PEM text with a pass phrase: should anything try, it is refused
  // rather than asked for on the terminal.
  SSL_CTX_set_default_passwd_cb(context.native_handle(), refusePassPhrase);
  impl_->rootsFound = trustSystemRoots(context, settings);
  boost::system::error_code ignored;
  context.set_verify_mode(ssl::verify_peer, ignored);
  SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
}

TlsConnector::~TlsConnector() = default;

std::unique_ptr<Transport> TlsConnector::handshake(asio::io_context& io, tcp::socket socket,
                                                   const Host& host,
                                                   std::chrono::steady_clock::duration limit,
                                                   std::string& cause) {
  if (!impl_->context) {
    cause = impl_->setupFailure;
    return nullptr;
  }
  // Without a trusted root no certificate can be verified: say so rather than blame the server.
  if (!impl_->rootsFound) {
    cause =
        "TLS handshake failed: no trusted root certificates found (set SSL_CERT_FILE or "
        "SSL_CERT_DIR)";
    return nullptr;
  }
  auto transport =
      std::make_unique<TlsTransport>(io, std::move(socket), *impl_->context, impl_->runDeadline);
  SSL* session = transport->stream().native_handle();
  // The identity checked is the one dialled: an address as an address, a name as a name (its
  // final dot only ends it: certificates and the server name indication never carry one). A
  // host that is neither was not dialled, and matches no certificate.
  if (host.address) {
    const std::string bytes = addressBytes(*host.address);
    X509_VERIFY_PARAM_set1_ip(SSL_get0_param(session),
                              reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  } else {
    const std::string name(host.certificateName());
    SSL_set_tlsext_host_name(session, name.c_str());  // server name indication
    SSL_set1_host(session, name.c_str());
  }

  const DeadlineOutcome outcome =
      runBefore(io, transport->stream().next_layer(), std::chrono::steady_clock::now() + limit,
                [&](auto handler) {
                  transport->stream().async_handshake(ssl::stream_base::client, handler);
                });
  if (outcome.timedOut) {
    cause = "TLS handshake timeout";
    return nullptr;
  }
  if (outcome.error) {
    cause = handshakeFailure(outcome.error, session);
    return nullptr;
  }
  return transport;
}

}  // namespace http
