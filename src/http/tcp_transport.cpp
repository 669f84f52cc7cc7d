#include "http/tcp_transport.h"

#include <boost/asio/error.hpp>
#include <boost/asio/write.hpp>

namespace http {

std::size_t TcpTransport::readSome(char* into, std::size_t size, boost::system::error_code& ec) {
  return socket_.read_some(boost::asio::buffer(into, size), ec);
}

std::size_t TcpTransport::writeAll(std::string_view bytes, boost::system::error_code& ec) {
  return boost::asio::write(socket_, boost::asio::buffer(bytes.data(), bytes.size()), ec);
}

bool TcpTransport::idleConnectionBroken() { return idleSocketBroken(socket_); }

bool idleSocketBroken(boost::asio::ip::tcp::socket& socket) {
  if (!socket.is_open()) return true;
  boost::system::error_code ec;
  socket.non_blocking(true, ec);
  if (ec) return true;
  char byte;
  socket.receive(boost::asio::buffer(&byte, 1), boost::asio::socket_base::message_peek, ec);
  boost::system::error_code ignored;
  socket.non_blocking(false, ignored);
  // Nothing to read yet: the peer keeps the connection open and has said nothing.
  if (ec == boost::asio::error::would_block) return false;
  // The end of the stream, a reset, or bytes that no request asked for.
  return true;
}

}  // namespace http
