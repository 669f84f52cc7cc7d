// Helpers shared by the unit tests of the HTTP client: gzip data, a scripted connection and an
// environment of the test's own.
#pragma once

#include <zlib.h>

#include <boost/asio/error.hpp>
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "http/transport.h"
#include "platform/environment.h"

namespace http::testing {

/// An environment that holds just these variables.
inline platform::Environment fakeEnvironment(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](const std::string& name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

/// The bytes compressed as one gzip member.
inline std::string gzipped(std::string_view plain) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(plain.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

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
