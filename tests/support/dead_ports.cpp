#include "dead_ports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The address with port 0 (the system's choice); false when the text is not an address.
bool anyPortOf(const std::string& address, sockaddr_storage& storage, socklen_t& length) {
  storage = {};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    length = sizeof *v4;
    return true;
  }
  if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    length = sizeof *v6;
    return true;
  }
  return false;
}

// Binds a new socket to a port of the system's choosing (listening with `backlog` unless it is
// negative); its port, or 0 when that failed.
std::uint16_t bindSocket(int& fd, const std::string& address, int backlog) {
  sockaddr_storage storage;
  socklen_t length;
  if (!anyPortOf(address, storage, length)) return 0;
  fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
      (backlog >= 0 && ::listen(fd, backlog) != 0) ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0)
    return 0;
  return ntohs(storage.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&storage)->sin_port
                                            : reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
}

}  // namespace

RefusingPort::RefusingPort(const std::string& address) : port_(bindSocket(fd_, address, -1)) {}

RefusingPort::~RefusingPort() {
  if (fd_ >= 0) ::close(fd_);
}

// A queue of one: the connection under test completes in it, and the fillers below take more
// places than it has.
SilentListener::SilentListener() : port_(bindSocket(fd_, "127.0.0.1", 1)) {}

SilentListener::~SilentListener() {
  for (int fd : fillers_)
    if (fd >= 0) ::close(fd);
  if (fd_ >= 0) ::close(fd_);
}

bool SilentListener::fillQueue() {
  if (port_ == 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port_);
  for (int& fd : fillers_) {
    // Not waited for: the last of them stay unanswered, as every attempt after them will.
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  return true;
}

}  // namespace testsupport
