// A plain TCP connection as a Transport.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <optional>

#include "http/connect/transport.h"

namespace http {

class TcpTransport : public Transport {
 public:
  /// Reads and writes end by the deadline, when there is one: the socket is then closed and
  /// the operation fails with boost::asio::error::timed_out.
  explicit TcpTransport(boost::asio::ip::tcp::socket socket,
                        std::optional<std::chrono::steady_clock::time_point> deadline = {})
      : socket_(std::move(socket)), deadline_(deadline) {}

  std::size_t readSome(char* into, std::size_t size, boost::system::error_code& ec) override;
  std::size_t writeAll(std::string_view bytes, boost::system::error_code& ec) override;
  bool idleConnectionBroken() override;

  /// Hands the socket over (to TLS, after a proxy opened a tunnel).
  boost::asio::ip::tcp::socket release() { return std::move(socket_); }

 private:
  boost::asio::ip::tcp::socket socket_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

/// True when the idle socket was closed or reset by the peer or holds bytes nobody asked for;
/// looks without waiting and without taking anything.
bool idleSocketBroken(boost::asio::ip::tcp::socket& socket);

}  // namespace http
