// A connection as the request writer and reply reader see it: bytes in, bytes out. Real
// connections are TCP or TLS sockets; unit tests use a fake.
#pragma once

#include <boost/system/error_code.hpp>
#include <cstddef>
#include <string_view>

namespace http {

class Transport {
 public:
  virtual ~Transport() = default;

  /// Reads at least one byte into `into`; returns 0 with `ec` set on failure, with
  /// boost::asio::error::eof when the peer ended the stream.
  virtual std::size_t readSome(char* into, std::size_t size, boost::system::error_code& ec) = 0;

  /// Writes all bytes; returns how many were written before a failure set `ec`.
  virtual std::size_t writeAll(std::string_view bytes, boost::system::error_code& ec) = 0;

  /// Checked before an idle connection is used again, without blocking: true when it cannot
  /// carry another request (closed or reset by the peer, or holding bytes nobody asked for).
  virtual bool idleConnectionBroken() = 0;
};

}  // namespace http
