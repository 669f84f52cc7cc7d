#include "dead_ports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>

namespace testsupport {

namespace {

// How long a connection over loopback may go unanswered before it counts as dropped: a fifth of
// a second, where the handshake takes microseconds.
constexpr int kAnswerWaitMs = 200;

// The address with the port (0: the system's choice); false when the text is not an address.
bool addressOf(const std::string& address, std::uint16_t port, sockaddr_storage& storage,
               socklen_t& length) {
  storage = {};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    length = sizeof *v4;
    return true;
  }
  if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    length = sizeof *v6;
    return true;
  }
  return false;
}

// Binds a new socket to the port (0: one of the system's choosing), listening with `backlog`
// unless it is negative; its port, or 0 when that failed.
std::uint16_t bindSocket(int& fd, const std::string& address, std::uint16_t port, int backlog) {
  sockaddr_storage storage;
  socklen_t length;
  if (!addressOf(address, port, storage, length)) return 0;
  fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
      (backlog >= 0 && ::listen(fd, backlog) != 0) ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0)
    return 0;
  return ntohs(storage.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&storage)->sin_port
                                            : reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
}

}  // namespace

RefusingPort::RefusingPort(const std::string& address) : port_(bindSocket(fd_, address, 0, -1)) {}

RefusingPort::~RefusingPort() {
  if (fd_ >= 0) ::close(fd_);
}

// A queue of one: the connection under test completes in it, and the fillers take more places
// than it has (the queue is full only past its length). A queue of none would need SYN cookies to
// take even one connection.
SilentListener::SilentListener(const std::string& address, std::uint16_t port)
    : address_(address), port_(bindSocket(fd_, address, port, 1)) {}

SilentListener::~SilentListener() {
  for (int fd : fillers_)
    if (fd >= 0) ::close(fd);
  if (fd_ >= 0) ::close(fd_);
}

// The system's own account of the listener: for a listening socket, tcpi_unacked is the number
// of connections in its queue and tcpi_sacked the queue's length. Past that length, every SYN
// is dropped and its sender waits. Nothing where the system does not give the account (a user-mode
// emulator that does not pass TCP_INFO on, or answers it with a single number).
std::optional<bool> SilentListener::queueFull() const {
  tcp_info info{};
  socklen_t length = sizeof info;
  const socklen_t needed = offsetof(tcp_info, tcpi_sacked) + sizeof info.tcpi_sacked;
  if (::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 || length < needed)
    return std::nullopt;
  return info.tcpi_unacked > info.tcpi_sacked;
}

// Whether a connection attempt of its own gets no answer within the wait: the proof of a full
// queue from outside, where the system gives no account of it.
bool SilentListener::attemptUnanswered(const sockaddr_storage& address, socklen_t length) const {
  const int probe = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  ::connect(probe, reinterpret_cast<const sockaddr*>(&address), length);
  pollfd answer{probe, POLLOUT, 0};
  const bool unanswered = ::poll(&answer, 1, kAnswerWaitMs) == 0;
  ::close(probe);
  return unanswered;
}

bool SilentListener::fillQueue() {
  if (port_ == 0) return false;
  sockaddr_storage address;
  socklen_t length;
  addressOf(address_, port_, address, length);
  for (int& fd : fillers_) {
    if (queueFull().value_or(false)) return true;
    fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), length);
    // Over loopback the handshake ends at once: a filler unanswered within the wait was itself
    // dropped, so the queue is full already (where the system gives no account of the queue, as
    // under user-mode QEMU, that is what ends the filling).
    pollfd connected{fd, POLLOUT, 0};
    if (::poll(&connected, 1, kAnswerWaitMs) == 0) break;
  }
  const std::optional<bool> full = queueFull();
  return full ? *full : attemptUnanswered(address, length);
}

}  // namespace testsupport
