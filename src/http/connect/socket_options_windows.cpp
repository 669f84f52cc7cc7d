#include <winsock2.h>
#include <mstcpip.h>

#include "http/connect/socket_options.h"

namespace http {

void enableKeepAlive(boost::asio::ip::tcp::socket& socket, std::chrono::seconds idle) {
  // One call turns keep-alive on and sets both the idle time and the probe interval.
  tcp_keepalive settings{};
  settings.onoff = 1;
  settings.keepalivetime = static_cast<ULONG>(idle.count() * 1000);
  settings.keepaliveinterval = settings.keepalivetime;
  DWORD returned = 0;
  ::WSAIoctl(socket.native_handle(), SIO_KEEPALIVE_VALS, &settings, sizeof settings, nullptr, 0,
             &returned, nullptr, nullptr);
}

}  // namespace http
