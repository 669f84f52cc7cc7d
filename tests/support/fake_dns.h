// A DNS server on 127.0.0.1 for the name lookup tests: it answers A and AAAA questions from a
// table, says "no such name" or "server failure" for the names it is told to, and can keep
// silent, so that a lookup's deadline is proven without waiting for a real server's timeouts.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class FakeDns {
 public:
  struct Record {
    std::vector<std::string> ipv4;  ///< "192.0.2.11"
    std::vector<std::string> ipv6;  ///< "2001:db8::11"
    bool serverFailure = false;     ///< answer SERVFAIL
  };

  /// Names not in `records` get "no such name"; with `silent` no question is ever answered.
  explicit FakeDns(std::map<std::string, Record> records, bool silent = false);
  ~FakeDns();
  FakeDns(const FakeDns&) = delete;
  FakeDns& operator=(const FakeDns&) = delete;

  /// "127.0.0.1:<port>", as the client's name server setting takes it; empty when no socket
  /// could be bound.
  std::string address() const;
  /// Questions received so far.
  int questions() const { return questions_; }

 private:
  void serve();

  std::map<std::string, Record> records_;
  bool silent_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> questions_{0};
  std::thread thread_;
};

}  // namespace testsupport
