/*
 * Plays an HTTP server over raw sockets under a test's control. One thread accepts connections and
 * starts a further thread for each, which wraps the socket in a Peer and hands it to the routine.
 * The Peer cuts requests out of the byte stream and reports them through record(), which appends
 * to the shared list under the mutex. finish() sets the stopping flag, which the accept loop and
 * the waits for reading check between short polls, then joins the accept thread; that one joins
 * the connection threads before it ends, so the list is complete.
 */
#include "fake_controller.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace testsupport {

namespace {

// The longest single poll, so a thread waiting to read or accept notices the stopping flag within
// about 50 ms.
constexpr auto kSlice = std::chrono::milliseconds(50);
// Applies to each wait for more bytes, not to a whole request: the clock starts anew with every
// read. send() also takes its deadline from it.
constexpr auto kReadLimit = std::chrono::seconds(20);
constexpr std::size_t kHeadCap = 1 << 20;

// The Content-Length value of a request head, or 0.
std::size_t contentLength(std::string_view head) {
  // The search goes from line end to line end, which skips the request line. strtoul passes over
  // the leading space and stops at the carriage return: "Content-Length: 12" leaves " 12" and
  // yields 12.
  std::size_t at = 0;
  while ((at = head.find("\r\n", at)) != std::string_view::npos) {
    at += 2;
    constexpr std::string_view name = "content-length:";
    if (head.size() - at >= name.size() &&
        strncasecmp(head.data() + at, name.data(), name.size()) == 0)
      return std::strtoul(std::string(head.substr(at + name.size(), 20)).c_str(), nullptr, 10);
  }
  return 0;
}

}  // namespace

// A routine may return without closing. After close() or reset() the descriptor is -1, so nothing
// is closed twice.
Peer::~Peer() {
  if (fd_ >= 0) close();
}

// An end of stream or a socket error also counts as readable; the recv() that follows tells them
// apart from data.
bool Peer::readable(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Once the controller is told to stop, only what has already arrived is read.
    const bool last = controller_.stopping() || std::chrono::steady_clock::now() >= deadline;
    pollfd entry{fd_, POLLIN, 0};
    // The last pass polls with no wait, so bytes that arrived just before the deadline or the stop
    // still count.
    const int ready = ::poll(&entry, 1, last ? 0 : static_cast<int>(kSlice.count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
    if (last) return false;
  }
}

std::optional<Request> Peer::readRequest() {
  if (fd_ < 0) return std::nullopt;
  char buffer[65536];
  std::size_t headEnd;
  // Looks in pending_ before reading: a request that came in together with the previous one is
  // served without touching the socket.
  while ((headEnd = pending_.find("\r\n\r\n")) == std::string::npos) {
    if (pending_.size() > kHeadCap || !readable(kReadLimit)) return std::nullopt;
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
  Request request;
  request.connection = index_;
  request.head = pending_.substr(0, headEnd + 4);
  const std::size_t length = contentLength(request.head);
  // When the body stops short, the loop ends and the request is still recorded with the bytes that
  // came, so a test can see a truncated one.
  while (pending_.size() < request.head.size() + length) {
    if (!readable(kReadLimit)) break;
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
  request.body = pending_.substr(request.head.size(), length);
  request.bytes = request.head + request.body;
  // Bytes beyond this request stay for the next call: with a head of 100 bytes, a length of 5 and
  // 130 bytes pending, 105 go and 25 remain.
  pending_.erase(0, request.bytes.size());
  const std::size_t space = request.head.find(' ');
  request.method = request.head.substr(0, space);
  const std::size_t targetEnd = request.head.find(' ', space + 1);
  if (space != std::string::npos && targetEnd != std::string::npos)
    request.target = request.head.substr(space + 1, targetEnd - space - 1);
  // Recorded before any reply is sent, so the request counts even if the routine then resets or
  // stalls.
  controller_.record(request);
  return request;
}

bool Peer::send(std::string_view bytes) {
  const auto deadline = std::chrono::steady_clock::now() + kReadLimit;
  while (fd_ >= 0 && !bytes.empty()) {
    pollfd entry{fd_, POLLOUT, 0};
    if (::poll(&entry, 1, static_cast<int>(kSlice.count())) <= 0) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      continue;
    }
    // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could end
    // the test process. A partial write is continued by dropping the sent prefix.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return fd_ >= 0;
}

void Peer::close() {
  if (fd_ < 0) return;
  // The end of stream goes out first; bytes still unread would otherwise turn the close into
  // a reset.
  ::shutdown(fd_, SHUT_WR);
  char buffer[4096];
  while (::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
  }
  ::close(fd_);
  fd_ = -1;
}

bool Peer::sendThenClose(std::string_view bytes) {
  // Corked, the last bytes wait in the socket; the end of stream then leaves with them.
  const int on = 1;
  if (fd_ >= 0) ::setsockopt(fd_, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
  const bool sent = send(bytes);
  close();
  return sent;
}

void Peer::reset() {
  if (fd_ < 0) return;
  // Lingering switched on with zero seconds makes close() discard unsent bytes and send a reset in
  // place of the end of stream.
  const linger abort{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  ::close(fd_);
  fd_ = -1;
}

// Whatever the client sends meanwhile is read and thrown away, not kept in pending_, so a later
// readRequest() will not find it. An already closed connection counts as success.
bool Peer::awaitClientClose(std::chrono::milliseconds limit) {
  char buffer[65536];
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (fd_ >= 0) {
    // The remaining time is worked out anew on each pass, so a client that keeps sending cannot
    // extend the limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !readable(left)) return false;
    // A read error, such as a reset by the client, counts as closed too.
    if (::recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
  }
  return true;
}

// The steps and the position in them live behind a shared pointer because connection threads run
// the same routine at once, and a std::function must be copyable, which a mutex is not. If
// connection 0 takes step 0, the next request gets step 1 even on connection 1.
Routine play(Script script) {
  struct Shared {
    std::mutex mutex;
    Script steps;
    std::size_t next = 0;
  };
  auto shared = std::make_shared<Shared>();
  shared->steps = std::move(script);
  return [shared](Peer& peer) {
    while (peer.readRequest()) {
      std::optional<Step> step;
      {
        // The lock covers only the choice of the step; sending under it would let one slow client
        // hold up the others.
        std::lock_guard lock(shared->mutex);
        if (shared->next < shared->steps.size()) step = shared->steps[shared->next++];
      }
      if (!step) return peer.close();
      // A close after the reply is one the client sees as soon as it has read the reply:
      // whether it notices a connection closed while idle must not depend on timing.
      if (step->closeAfter) {
        peer.sendThenClose(step->reply);
        return;
      }
      if (!peer.send(step->reply)) return;
    }
  };
}

// On failure error_ is set, the port stays 0 and no thread starts; finish() then returns an empty
// list.
FakeController::FakeController(const std::string& address, std::uint16_t port, Routine routine)
    : routine_(std::move(routine)) {
  sockaddr_storage storage{};
  socklen_t length = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    length = sizeof *v4;
  } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    length = sizeof *v6;
  } else {
    error_ = "not an address: " + address;
    return;
  }
  listener_ = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  // SO_REUSEADDR lets a fixed port be bound again while connections of an earlier listener linger
  // in TIME_WAIT.
  if (listener_ < 0 || ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
    error_ = "cannot listen on " + address + " port " + std::to_string(port) + ": " +
             std::strerror(errno);
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(storage.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
  // Comes last because serve() uses the listener and the routine without a lock.
  thread_ = std::thread([this] { serve(); });
}

// The accept thread has to end before the listener is closed, since it polls that descriptor.
FakeController::~FakeController() {
  finish();
  if (listener_ >= 0) ::close(listener_);
}

void FakeController::serve() {
  // Each connection plays on a thread of its own: a routine that keeps its connection open
  // must not hold back the client's next connection.
  std::vector<std::thread> connections;
  for (;;) {
    // Read before the poll: once stopping, the loop goes on accepting connections already queued
    // and leaves at the first poll that finds none.
    const bool last = stopping_;
    pollfd entry{listener_, POLLIN, 0};
    if (::poll(&entry, 1, last ? 0 : static_cast<int>(kSlice.count())) <= 0) {
      if (last) break;
      continue;
    }
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int index = accepted_++;
    connections.emplace_back([this, fd, index] {
      Peer peer(fd, index, *this);
      routine_(peer);
    });
  }
  // The connection threads use this object and its routine, so they must end before serve() does.
  for (std::thread& connection : connections) connection.join();
}

// Can be called again, as the destructor does after a test's own call: the join is skipped and the
// same list is copied.
std::vector<Request> FakeController::finish() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeController::record(const Request& request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(request);
}

// Content-Length is added here, so it does not belong in fields. A body of "ok\n" gives
// "Content-Length: 3".
std::string reply(int status, std::string_view reason, std::string_view body,
                  const std::vector<std::string>& fields) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  for (const std::string& field : fields) text += field + "\r\n";
  text += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  text += body;
  return text;
}

void answerEveryRequest(Peer& peer) {
  while (const std::optional<Request> request = peer.readRequest())
    if (!peer.send(reply(200, "OK", pathOf(*request) + " ok\n"))) return;
}

// Without a '?' the search yields npos and the whole target is kept.
std::string pathOf(const Request& request) {
  return request.target.substr(0, request.target.find('?'));
}

int countRequests(const std::vector<Request>& requests, std::string_view path) {
  int count = 0;
  for (const Request& request : requests)
    if (pathOf(request) == path) ++count;
  return count;
}

}  // namespace testsupport
