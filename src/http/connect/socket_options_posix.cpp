/*
 * Turns on keep-alive through three separate socket options whose results are dropped, so one that
 * is refused does not stop the others.
 */
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "http/connect/socket_options.h"

namespace http {

void enableKeepAlive(boost::asio::ip::tcp::socket& socket, std::chrono::seconds idle) {
  const int fd = socket.native_handle();
  const int on = 1;
  // These options take whole seconds as an int.
  const int seconds = static_cast<int>(idle.count());
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &seconds, sizeof seconds);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &seconds, sizeof seconds);
}

}  // namespace http
