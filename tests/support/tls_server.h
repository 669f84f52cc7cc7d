// A TLS server on 127.0.0.1 for the client's tests: each connection gets the handshake with the
// test's certificate, one request head is read and the test's answer sent back. As a proxy would,
// it can first take a CONNECT head in clear text and answer it before the tunnel carries TLS.
// It can also stall once its answer is sent, as a server does in the middle of a body: the
// connection stays open, silent, until the client closes it or the server ends.
#pragma once

#include <openssl/ssl.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_certificate.h"

namespace testsupport {

class TlsServer {
 public:
  /// The reply to a request head.
  using Answer = std::function<std::string(const std::string& head)>;
  /// What follows the answer: the end of the connection, or silence until the client goes.
  enum class AfterAnswer { Close, Stall };

  /// Listens on 127.0.0.1 at a port of the system's choosing (held until destruction).
  TlsServer(const TestCertificate& certificate, Answer answer, bool tunnel = false,
            AfterAnswer after = AfterAnswer::Close);
  ~TlsServer();
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  std::uint16_t port() const { return port_; }
  /// The heads read in full, in order: CONNECT heads in clear text, then those inside TLS.
  std::vector<std::string> seen();
  /// The requests read in full inside TLS.
  int requests();

 private:
  void serve();
  void record(std::string head, bool insideTls);

  Answer answer_;
  bool tunnel_;
  AfterAnswer after_;
  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> seen_;
  int requests_ = 0;
  // The connection being served, shut down by the destructor so that a stalled one ends too.
  int connection_ = -1;
  bool ending_ = false;
};

}  // namespace testsupport
