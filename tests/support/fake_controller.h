// A controller on raw sockets that plays what the test tells it, byte for byte. Each accepted
// connection runs a routine on a thread of its own: it reads requests, sends any bytes, stalls,
// closes or resets at any point. A script of replies is one such routine: the well-behaved or
// plainly broken controller. Every request that reaches the controller is recorded, so a test
// can prove what was sent, and that nothing was sent twice.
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

namespace testsupport {

struct Request {
  int connection = 0;  // 0 for the first accepted connection, 1 for the next, ...
  std::string bytes;   // the request exactly as it arrived: head and body
  std::string head;    // the request head, up to and including the empty line
  std::string method, target, body;
};

class FakeController;

// One accepted connection, as the routine sees it. Every wait is bounded, so a test that goes
// wrong ends instead of hanging.
class Peer {
 public:
  Peer(int fd, int index, FakeController& controller)
      : fd_(fd), index_(index), controller_(controller) {}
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

  /// Sends all bytes with the end of stream in the same segment as the last of them, so the
  /// client cannot read them without also seeing the connection closed; false when the client
  /// is gone. The connection is closed either way.
  bool sendThenClose(std::string_view bytes);

  /// Closes the connection with a reset (SO_LINGER 0): the client reads "connection reset".
  void reset();

  /// Waits until the client has sent something (unread so far); false when it has not within
  /// the time allowed.
  bool awaitBytes(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return readable(limit);
  }

  /// Waits until the client closes its end; false when it has not within the time allowed.
  bool awaitClientClose(std::chrono::milliseconds limit = std::chrono::seconds(20));

  int index() const { return index_; }

 private:
  bool readable(std::chrono::milliseconds limit);

  int fd_;
  int index_;
  FakeController& controller_;
  std::string pending_;  // bytes read past the last request
};

using Routine = std::function<void(Peer&)>;

/// One reply of a script, and whether the controller then closes the connection.
struct Step {
  std::string reply;  // sent as is
  bool closeAfter = false;
};
using Script = std::vector<Step>;

/// The routine of a controller that answers the requests it gets, on whatever connection, with
/// the steps of the script in order. A request beyond the script is recorded and its connection
/// closed without a reply.
Routine play(Script script);

class FakeController {
 public:
  /// Listens on address (IPv4 or IPv6 text) and port (0: a port of the system's choosing, held
  /// until destruction), and plays `routine` on each connection.
  FakeController(const std::string& address, std::uint16_t port, Routine routine);
  FakeController(const std::string& address, std::uint16_t port, Script script)
      : FakeController(address, port, play(std::move(script))) {}
  ~FakeController();
  FakeController(const FakeController&) = delete;
  FakeController& operator=(const FakeController&) = delete;

  /// Empty when listening, else why it could not.
  const std::string& error() const { return error_; }
  /// The port it listens on.
  std::uint16_t port() const { return port_; }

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
  std::uint16_t port_ = 0;
  std::string error_;
  Routine routine_;
  std::mutex mutex_;
  std::vector<Request> requests_;
  std::atomic<int> accepted_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

/// "HTTP/1.1 <status> <reason>", the header fields ("Name: value"), Content-Length and the body:
/// a complete keep-alive reply.
std::string reply(int status, std::string_view reason, std::string_view body,
                  const std::vector<std::string>& fields = {});

/// The routine of a controller that answers every request with 200 and the body "<path> ok\n"
/// ("/instance/ ok\n", "/policy/ ok\n") on a kept-alive connection.
void answerEveryRequest(Peer& peer);

/// The path of a request's target, without the query.
std::string pathOf(const Request& request);

/// How many of the requests went to this path ("/instance/", "/policy/"), query ignored.
int countRequests(const std::vector<Request>& requests, std::string_view path);

}  // namespace testsupport
