/*
 * Builds a self-signed certificate with OpenSSL and answers TLS connections on a thread of its
 * own. The server's constructor binds and listens before it starts that thread, so a client may
 * connect as soon as the constructor returns. Connections are handled one after another. The
 * destructor shuts the listener down to end the loop, joins the thread, and only then releases the
 * context that serve() uses.
 */
#include "tls_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace wine {

TestCertificate::TestCertificate(const std::string& altName) {
  key_ = EVP_EC_gen("P-256");
  certificate_ = X509_new();
  if (key_ == nullptr || certificate_ == nullptr) throw std::runtime_error("no test certificate");
  // Versions count from zero: 2 means X.509 v3, which the extensions below need.
  X509_set_version(certificate_, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate_), 1);
  // Valid from an hour ago until a day ahead, so clocks that differ a little do not matter.
  X509_gmtime_adj(X509_getm_notBefore(certificate_), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate_), 24 * 3600);
  X509_set_pubkey(certificate_, key_);
  X509_NAME* name = X509_get_subject_name(certificate_);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("hov wine test"), -1, -1, 0);
  X509_set_issuer_name(certificate_, name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate_, certificate_, nullptr, nullptr, 0);
  for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, altName.c_str()},
                                   std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                                   std::pair{NID_ext_key_usage, "serverAuth"}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    // X509_add_ext stores a copy, so the extension made here must still be freed.
    X509_add_ext(certificate_, extension, -1);
    X509_EXTENSION_free(extension);
  }
  X509_sign(certificate_, key_, EVP_sha256());
}

TestCertificate::~TestCertificate() {
  X509_free(certificate_);
  EVP_PKEY_free(key_);
}

std::string TestCertificate::der() const {
  // Given a null pointer, i2d_X509 allocates the buffer itself; it is released with OPENSSL_free
  // once copied.
  unsigned char* bytes = nullptr;
  const int size = i2d_X509(certificate_, &bytes);
  if (size <= 0) return {};
  std::string der(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  OPENSSL_free(bytes);
  return der;
}

TlsServer::TlsServer(const TestCertificate& certificate, std::string reply)
    : reply_(std::move(reply)) {
  context_ = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(context_, certificate.certificate());
  SSL_CTX_use_PrivateKey(context_, certificate.key());
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, so bind picks a free one and getsockname reads it back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("TLS test server cannot listen");
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

TlsServer::~TlsServer() {
  ::shutdown(listener_, SHUT_RDWR);  // ends the accept loop
  thread_.join();
  ::close(listener_);
  SSL_CTX_free(context_);
}

void TlsServer::serve() {
  for (;;) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    SSL* session = SSL_new(context_);
    SSL_set_fd(session, fd);
    if (SSL_accept(session) == 1) {
      std::string head;
      char c;
      // Reads one byte at a time up to the blank line that ends the head; a body is left unread.
      // The size cap ends a head that never finishes.
      while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 &&
             SSL_read(session, &c, 1) == 1)
        head += c;
      if (head.find("\r\n\r\n") != std::string::npos) {
        // Counted before the reply goes out, so a caller who has the reply already finds it
        // counted.
        ++requests_;
        SSL_write(session, reply_.data(), static_cast<int>(reply_.size()));
      }
      SSL_shutdown(session);
    }
    SSL_free(session);
    ::close(fd);
  }
}

}  // namespace wine
