// The one time limit mechanism of the client: connecting, the TLS handshake and, when the run
// has a time limit of its own, every read and write of a connection.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <cstddef>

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

}  // namespace http
