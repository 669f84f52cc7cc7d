// Ports where no server answers, for tests of what a client does when it gets no reply: one that
// refuses every connection, and one that takes connections into its queue and never accepts them.
// Each holds its port for as long as the object lives, so no other socket can take it meanwhile
// and the outcome does not depend on luck (as a port taken from a closed socket would).
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>

namespace testsupport {

/// A port where connections are refused: a socket bound to it that never listens.
class RefusingPort {
 public:
  /// Binds to a port of the system's choosing on address (IPv4 or IPv6 text).
  explicit RefusingPort(const std::string& address = "127.0.0.1");
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  /// The port, or 0 when no socket could be bound.
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

/// A listener that never accepts: a connection completes in its queue and is never answered (a
/// server that hangs). Once the queue is full (fillQueue), connection attempts get no answer at
/// all (a host that does not reply): the system drops their SYNs, and they wait until their
/// caller gives up.
class SilentListener {
 public:
  /// Listens on address (IPv4 or IPv6 text) and port (0: one of the system's choosing).
  explicit SilentListener(const std::string& address = "127.0.0.1", std::uint16_t port = 0);
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  /// The port, or 0 when no socket could listen.
  std::uint16_t port() const { return port_; }

  /// Fills the queue with connections of its own; false when that could not be done or the
  /// queue is not full: the system says so, or, where it gives no account, an attempt of the
  /// listener's own is answered.
  bool fillQueue();

 private:
  std::optional<bool> queueFull() const;
  bool attemptUnanswered(const sockaddr_storage& address, socklen_t length) const;

  std::string address_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  int fillers_[4] = {-1, -1, -1, -1};
};

}  // namespace testsupport
