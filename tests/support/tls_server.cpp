#include "tls_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace testsupport {

namespace {

constexpr std::size_t kHeadCap = 65536;

// Reads byte by byte up to the end of a head; the head, or nothing when the stream ends first.
std::string readHead(const std::function<int(char*)>& readOne) {
  std::string head;
  char c;
  while (head.size() < kHeadCap && readOne(&c) == 1) {
    head += c;
    if (head.ends_with("\r\n\r\n")) return head;
  }
  return {};
}

}  // namespace

TlsServer::TlsServer(const TestCertificate& certificate, Answer answer, bool tunnel,
                     AfterAnswer after)
    : answer_(std::move(answer)), tunnel_(tunnel), after_(after) {
  context_ = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(context_, certificate.certificate());
  SSL_CTX_use_PrivateKey(context_, certificate.key());
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (context_ == nullptr || listener_ < 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("TLS test server cannot listen");
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

TlsServer::~TlsServer() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    if (connection_ >= 0) ::shutdown(connection_, SHUT_RDWR);  // ends a stalled connection
  }
  ::shutdown(listener_, SHUT_RDWR);  // ends the accept loop
  thread_.join();
  ::close(listener_);
  SSL_CTX_free(context_);
}

std::vector<std::string> TlsServer::seen() {
  std::lock_guard lock(mutex_);
  return seen_;
}

int TlsServer::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

void TlsServer::record(std::string head, bool insideTls) {
  std::lock_guard lock(mutex_);
  seen_.push_back(std::move(head));
  if (insideTls) ++requests_;
}

void TlsServer::serve() {
  // The TLS library writes through the socket itself: to a client that has gone (or a connection
  // the destructor shut down) its closing alert must fail, not end the test process by SIGPIPE.
  // The signal is sent to the thread that writes, so blocking it here is enough.
  sigset_t brokenPipe;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
  for (;;) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    {
      std::lock_guard lock(mutex_);
      if (ending_) {
        ::close(fd);
        return;
      }
      connection_ = fd;
    }
    // A client that stalls must not hold the server, nor the test, for ever.
    const timeval limit{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    bool open = true;
    if (tunnel_) {
      std::string connect = readHead([fd](char* c) { return static_cast<int>(::read(fd, c, 1)); });
      open = !connect.empty();
      if (open) {
        record(std::move(connect), false);
        const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
        ::send(fd, established.data(), established.size(), MSG_NOSIGNAL);
      }
    }
    SSL* session = SSL_new(context_);
    SSL_set_fd(session, fd);
    if (open && SSL_accept(session) == 1) {
      std::string head = readHead([session](char* c) { return SSL_read(session, c, 1); });
      if (!head.empty()) {
        const std::string reply = answer_(head);
        record(std::move(head), true);
        SSL_write(session, reply.data(), static_cast<int>(reply.size()));
        // Silent until the client closes (or the destructor or the read limit ends the wait);
        // whatever the client still sends is taken and left unanswered. A client gone needs no
        // closing alert.
        char taken[512];
        if (after_ == AfterAnswer::Stall)
          while (SSL_read(session, taken, sizeof taken) > 0) {
          }
      }
      if (after_ == AfterAnswer::Close) SSL_shutdown(session);
    }
    SSL_free(session);
    {
      std::lock_guard lock(mutex_);
      connection_ = -1;
    }
    ::close(fd);
  }
}

}  // namespace testsupport
