// A scripted HTTP server on raw sockets: it records the exact bytes of every request it gets
// and answers each with the exact bytes of the next reply of its script.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

struct Step {
  std::string reply;           // sent as is
  bool closeAfter = false;     // close the connection once the reply is sent
};

struct Received {
  int connection = 0;  // 0 for the first accepted connection, 1 for the next, ...
  std::string bytes;   // the request exactly as it arrived: head and body
  std::string method, target, body;
};

class FakeServer {
 public:
  /// Listens on address (IPv4 or IPv6 text) and port. A request beyond the script is recorded
  /// and its connection closed without a reply.
  FakeServer(const std::string& address, std::uint16_t port, std::vector<Step> script);
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  /// Empty when listening, else why it could not.
  const std::string& error() const { return error_; }

  /// Stops serving after reading what is already there, and returns every request received.
  std::vector<Received> finish();
  /// Connections accepted so far (valid after finish()).
  int connections() const { return accepted_; }

 private:
  void serve();

  int listener_ = -1;
  std::string error_;
  std::vector<Step> script_;
  std::size_t nextStep_ = 0;
  std::vector<Received> received_;
  int accepted_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

/// "HTTP/1.1 <status line>\r\n" + head lines + "Content-Length" + body, as a keep-alive reply.
std::string reply(int status, const std::string& reason, const std::string& body,
                  const std::vector<std::string>& fields = {});

}  // namespace e2e
