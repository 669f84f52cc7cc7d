// A controller that misbehaves on purpose: each test hands it a routine that plays one
// connection (reads requests, sends any bytes, stalls, closes or resets at any point), and it
// counts every request that reaches it, so a test can prove nothing was sent twice.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace hostile {

struct Request {
  int connection = 0;  // 0 for the first accepted connection, 1 for the next, ...
  std::string method;
  std::string target;
  std::string head;  // the request head, up to and including the empty line
  std::string body;
};

class HostileController;

// One accepted connection, as the routine sees it. Every wait is bounded, so a test that goes
// wrong ends instead of hanging.
class Peer {
 public:
  Peer(int fd, int index, HostileController& controller) : fd_(fd), index_(index), controller_(controller) {}
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  /// Reads one request (head and Content-Length body) and records it with the controller.
  /// Nothing when the client closed the connection or sent nothing within the time allowed.
  std::optional<Request> readRequest();

  /// Sends all bytes; false when the client is gone.
  bool send(std::string_view bytes);

  /// Closes the connection in order (the client reads an end of stream).
  void close();

  /// Closes the connection with a reset (SO_LINGER 0): the client reads "connection reset".
  void reset();

  /// Waits until the client has sent something (unread so far); false when it has not within
  /// the time allowed.
  bool awaitBytes(std::chrono::milliseconds limit = std::chrono::seconds(20)) { return readable(limit); }

  /// Waits until the client closes its end; false when it has not within the time allowed.
  bool awaitClientClose(std::chrono::milliseconds limit = std::chrono::seconds(20));

  int index() const { return index_; }

 private:
  bool readable(std::chrono::milliseconds limit);

  int fd_;
  int index_;
  HostileController& controller_;
  std::string pending_;  // bytes read past the last request
};

using Routine = std::function<void(Peer&)>;

class HostileController {
 public:
  /// Listens on address:port and plays `routine` on each connection, each on its own thread.
  HostileController(const std::string& address, std::uint16_t port, Routine routine);
  ~HostileController();
  HostileController(const HostileController&) = delete;
  HostileController& operator=(const HostileController&) = delete;

  /// Empty when listening, else why it could not.
  const std::string& error() const { return error_; }

  /// Stops accepting, lets the routines read what has already arrived, waits for them to end,
  /// and returns every request received, in the order they were read.
  std::vector<Request> finish();
  /// Connections accepted so far (final after finish()).
  int connections() const { return accepted_; }

 private:
  friend class Peer;
  void serve();
  void record(const Request& request);
  bool stopping() const { return stopping_; }

  int listener_ = -1;
  std::string error_;
  Routine routine_;
  std::mutex mutex_;
  std::vector<Request> requests_;
  std::atomic<int> accepted_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

/// "HTTP/1.1 <status> <reason>" with Content-Length and the body: a complete keep-alive reply.
std::string reply(int status, std::string_view reason, std::string_view body,
                  std::string_view extraFields = "");

/// The routine of a controller that answers every request with 200 and the body "<path> ok\n"
/// ("/instance/ ok\n", "/policy/ ok\n") on a kept-alive connection.
void answerEveryRequest(Peer& peer);

}  // namespace hostile
