// Fakes for the unit tests of the HTTP client: a scripted connection. Servers on loopback, gzip
// bodies and an environment of the test's own come from the test kit (tests/support).
#pragma once

#include <algorithm>
#include <boost/asio/error.hpp>
#include <deque>
#include <string>
#include <string_view>

#include "http/connect/transport.h"

namespace http::testing {

/// A connection that hands out the given pieces one read at a time (a read may take less than
/// a piece when the reader's space is smaller), then the end of the stream or a set error.
class ScriptedTransport : public Transport {
 public:
  explicit ScriptedTransport(std::deque<std::string> pieces,
                             boost::system::error_code end = boost::asio::error::eof)
      : pieces_(std::move(pieces)), end_(end) {}

  std::size_t readSome(char* into, std::size_t size, boost::system::error_code& ec) override {
    while (!pieces_.empty() && pieces_.front().empty()) pieces_.pop_front();
    if (pieces_.empty()) {
      ec = end_;
      return 0;
    }
    std::string& piece = pieces_.front();
    const std::size_t n = std::min(size, piece.size());
    piece.copy(into, n);
    piece.erase(0, n);
    ec = {};
    return n;
  }

  std::size_t writeAll(std::string_view bytes, boost::system::error_code& ec) override {
    written += bytes;
    ec = {};
    return bytes.size();
  }

  bool idleConnectionBroken() override { return false; }

  std::string written;

 private:
  std::deque<std::string> pieces_;
  boost::system::error_code end_;
};

}  // namespace http::testing
