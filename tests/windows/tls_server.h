// A TLS server on loopback for the Wine tests: a certificate made for the test, and a server that
// answers every request with one fixed reply.
#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace wine {

/// A self-signed certificate (usable as its own root) with subject "hov wine test" for one
/// alternative name ("DNS:localhost", "IP:127.0.0.1"), and its key.
class TestCertificate {
 public:
  explicit TestCertificate(const std::string& altName);
  ~TestCertificate();
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;

  /// The certificate in DER form, as the Windows certificate store takes it.
  std::string der() const;

  X509* certificate() const { return certificate_; }
  EVP_PKEY* key() const { return key_; }

 private:
  X509* certificate_ = nullptr;
  EVP_PKEY* key_ = nullptr;
};

/// Listens on 127.0.0.1 at a free port; each connection gets the TLS handshake, its request head
/// is read and `reply` is sent back.
class TlsServer {
 public:
  TlsServer(const TestCertificate& certificate, std::string reply);
  ~TlsServer();
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  std::uint16_t port() const { return port_; }
  /// Requests whose head was read in full.
  int requests() const { return requests_; }

 private:
  void serve();

  std::string reply_;
  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace wine
