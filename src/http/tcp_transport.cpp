#include "http/tcp_transport.h"

#include <boost/asio/error.hpp>
#include <boost/asio/write.hpp>

#include "http/deadline.h"

namespace http {

namespace asio = boost::asio;

namespace {

// Runs the operation on the socket's own io_context until it finishes or the deadline passes.
template <class Start>
std::size_t beforeDeadline(asio::ip::tcp::socket& socket,
                           std::chrono::steady_clock::time_point deadline, Start&& start,
                           boost::system::error_code& ec) {
  auto& io = static_cast<asio::io_context&>(socket.get_executor().context());
  const DeadlineOutcome outcome = runBefore(io, socket, deadline, std::forward<Start>(start));
  ec = outcome.timedOut ? asio::error::timed_out : outcome.error;
  return outcome.bytes;
}

}  // namespace

std::size_t TcpTransport::readSome(char* into, std::size_t size, boost::system::error_code& ec) {
  if (!deadline_) return socket_.read_some(asio::buffer(into, size), ec);
  return beforeDeadline(
      socket_, *deadline_,
      [&](auto handler) { socket_.async_read_some(asio::buffer(into, size), handler); }, ec);
}

std::size_t TcpTransport::writeAll(std::string_view bytes, boost::system::error_code& ec) {
  if (!deadline_) return asio::write(socket_, asio::buffer(bytes.data(), bytes.size()), ec);
  return beforeDeadline(
      socket_, *deadline_,
      [&](auto handler) {
        asio::async_write(socket_, asio::buffer(bytes.data(), bytes.size()), handler);
      },
      ec);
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
