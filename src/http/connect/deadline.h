// The one time limit mechanism of the client: connecting, the TLS handshake and, when the run
// has a time limit of its own, every read and write of a connection.
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <cstddef>
#include <optional>

namespace http {

/// How an operation run against a deadline ended.
struct DeadlineOutcome {
  bool timedOut = false;
  boost::system::error_code error;  ///< the operation's own result when it finished in time
  std::size_t bytes = 0;            ///< bytes moved, for reads and writes
};

/// Starts an asynchronous operation on `socket` with `start(handler)` and runs `io` on this
/// thread until the operation finishes or `deadline` passes. When the deadline passes first, the
/// socket is closed, which ends the operation with an error, and `io` runs on until the
/// cancelled operation has finished, so that nothing refers to the caller's state afterwards.
template <class Socket, class Start>
DeadlineOutcome runBefore(boost::asio::io_context& io, Socket& socket,
                          std::chrono::steady_clock::time_point deadline, Start&& start) {
  DeadlineOutcome outcome;
  bool done = false;
  start([&](const boost::system::error_code& ec, std::size_t bytes = 0) {
    outcome.error = ec;
    outcome.bytes = bytes;
    done = true;
  });
  io.restart();
  io.run_until(deadline);
  if (done) return outcome;
  boost::system::error_code ignored;
  socket.close(ignored);
  io.restart();
  io.run();
  outcome = DeadlineOutcome{};
  outcome.timedOut = true;
  return outcome;
}

/// Reads some bytes from `stream` (a socket, or a TLS stream over `socket`): by `deadline` when
/// there is one, else waiting as long as it takes. A deadline that passes closes `socket` and
/// fails the read with boost::asio::error::timed_out.
template <class Stream, class Socket>
std::size_t readSomeBefore(boost::asio::io_context& io, Stream& stream, Socket& socket,
                           const std::optional<std::chrono::steady_clock::time_point>& deadline,
                           boost::asio::mutable_buffer buffer, boost::system::error_code& ec) {
  if (!deadline) return stream.read_some(buffer, ec);
  const DeadlineOutcome outcome = runBefore(
      io, socket, *deadline, [&](auto handler) { stream.async_read_some(buffer, handler); });
  ec = outcome.timedOut ? boost::asio::error::timed_out : outcome.error;
  return outcome.bytes;
}

/// Writes all bytes to `stream` as readSomeBefore reads; returns how many were written before a
/// failure (none when the deadline passed).
template <class Stream, class Socket>
std::size_t writeAllBefore(boost::asio::io_context& io, Stream& stream, Socket& socket,
                           const std::optional<std::chrono::steady_clock::time_point>& deadline,
                           boost::asio::const_buffer bytes, boost::system::error_code& ec) {
  if (!deadline) return boost::asio::write(stream, bytes, ec);
  const DeadlineOutcome outcome = runBefore(io, socket, *deadline, [&](auto handler) {
    boost::asio::async_write(stream, bytes, handler);
  });
  ec = outcome.timedOut ? boost::asio::error::timed_out : outcome.error;
  return outcome.bytes;
}

}  // namespace http
