// A loopback HTTP server for the client's tests: each connection runs on a thread of its own,
// reads requests and answers them with what the test's handler returns.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace http::testing {

struct SeenRequest {
  int connection = 0;  ///< which accepted connection (from 0) carried it
  std::string bytes;   ///< head and body as received
};

struct Answer {
  std::string bytes;
  bool close = false;  ///< close the connection after writing the answer
};

class TestServer {
 public:
  /// Answers each request with handler(request, number of requests seen before it).
  using Handler = std::function<Answer(const SeenRequest& request, int index)>;

  explicit TestServer(Handler handler, const char* address = "127.0.0.1")
      : handler_(std::move(handler)) {
    const bool v6 = std::string(address).find(':') != std::string::npos;
    listener_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (v6) {
      auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
      in6->sin6_family = AF_INET6;
      ok_ = ::inet_pton(AF_INET6, address, &in6->sin6_addr) == 1;
      length = sizeof *in6;
    } else {
      auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
      in4->sin_family = AF_INET;
      ok_ = ::inet_pton(AF_INET, address, &in4->sin_addr) == 1;
      length = sizeof *in4;
    }
    ok_ = ok_ && ::bind(listener_, reinterpret_cast<sockaddr*>(&storage), length) == 0 &&
          ::listen(listener_, 16) == 0 &&
          ::getsockname(listener_, reinterpret_cast<sockaddr*>(&storage), &length) == 0;
    port_ = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                     : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    if (ok_) acceptor_ = std::thread([this] { acceptLoop(); });
  }

  ~TestServer() {
    ::shutdown(listener_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    ::close(listener_);
    for (std::thread& connection : connections_) connection.join();
  }

  bool ok() const { return ok_; }
  int port() const { return port_; }

  std::vector<SeenRequest> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  int connectionCount() {
    std::lock_guard lock(mutex_);
    return accepted_;
  }

  int closedCount() {
    std::lock_guard lock(mutex_);
    return closed_;
  }

  /// Waits until the server has closed `count` connections; false when it has not within five
  /// seconds.
  bool awaitClosed(int count) {
    std::unique_lock lock(mutex_);
    return closedChanged_.wait_for(lock, std::chrono::seconds(5), [&] { return closed_ >= count; });
  }

 private:
  void acceptLoop() {
    for (;;) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      int number;
      {
        std::lock_guard lock(mutex_);
        number = accepted_++;
      }
      connections_.emplace_back([this, fd, number] { serve(fd, number); });
    }
  }

  // Reads one request (head, then as many body bytes as Content-Length says); false at the end.
  static bool readRequest(int fd, std::string& pending, std::string& request) {
    char chunk[4096];
    std::size_t headEnd;
    while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n <= 0) return false;
      pending.append(chunk, static_cast<std::size_t>(n));
    }
    std::size_t length = 0;
    const std::size_t field = pending.find("\r\nContent-Length: ");
    if (field != std::string::npos && field < headEnd)
      length = std::stoul(pending.substr(field + 18));
    while (pending.size() < headEnd + 4 + length) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n <= 0) return false;
      pending.append(chunk, static_cast<std::size_t>(n));
    }
    request = pending.substr(0, headEnd + 4 + length);
    pending.erase(0, request.size());
    return true;
  }

  void serve(int fd, int number) {
    std::string pending;
    std::string bytes;
    while (readRequest(fd, pending, bytes)) {
      SeenRequest request{number, bytes};
      int index;
      {
        std::lock_guard lock(mutex_);
        index = static_cast<int>(requests_.size());
        requests_.push_back(request);
      }
      const Answer answer = handler_(request, index);
      std::size_t sent = 0;
      while (sent < answer.bytes.size()) {
        const ssize_t n = ::send(fd, answer.bytes.data() + sent, answer.bytes.size() - sent,
                                 MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      if (answer.close) break;
    }
    ::close(fd);
    std::lock_guard lock(mutex_);
    ++closed_;
    closedChanged_.notify_all();
  }

  Handler handler_;
  int listener_ = -1;
  bool ok_ = false;
  int port_ = 0;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
  std::mutex mutex_;
  std::condition_variable closedChanged_;
  std::vector<SeenRequest> requests_;
  int accepted_ = 0;
  int closed_ = 0;
};

/// A port where connections are refused, for as long as the object lives: a socket bound to it
/// that never listens. Without SO_REUSEADDR, no other socket can take the port meanwhile, so the
/// refusal does not depend on luck (as a port taken from a closed socket would).
class RefusingPort {
 public:
  explicit RefusingPort(const char* address = "127.0.0.1") {
    const bool v6 = std::string(address).find(':') != std::string::npos;
    fd_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage storage{};
    socklen_t length = v6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
    auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
    storage.ss_family = v6 ? AF_INET6 : AF_INET;
    const bool parsed = ::inet_pton(storage.ss_family, address,
                                    v6 ? static_cast<void*>(&in6->sin6_addr) : &in4->sin_addr) == 1;
    if (parsed && ::bind(fd_, reinterpret_cast<sockaddr*>(&storage), length) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&storage), &length) == 0)
      port_ = ntohs(v6 ? in6->sin6_port : in4->sin_port);
  }
  ~RefusingPort() { ::close(fd_); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  /// The port, or 0 when no socket could be bound.
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace http::testing
