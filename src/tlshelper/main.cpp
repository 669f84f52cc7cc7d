// hov-tls: the TLS client of hov on Linux, in a program of its own so that hov does not carry
// the TLS library's tables, relocated at every start, for the rare https redirect. hov starts it
// with the connected socket and one end of a socket pair (see protocol.h); it runs the
// handshake, says how it went, and relays the bytes both ways until hov closes its end.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/write.hpp>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/environment.h"
#include "tlshelper/protocol.h"
#include "tlshelper/relay.h"
#include "tlshelper/tls_client.h"

namespace {

namespace asio = boost::asio;
using namespace http::tls_helper;

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) >= 0; }

std::string readAll(int fd) {
  std::string bytes;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
      bytes.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return bytes;
    }
  }
}

asio::ip::tcp protocolOf(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return address.ss_family == AF_INET6 ? asio::ip::tcp::v6() : asio::ip::tcp::v4();
}

}  // namespace

// Usage: hov-tls HOST MILLISECONDS [--extra-roots-on-fd-5], with the descriptors of protocol.h.
int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  long milliseconds = -1;
  if (argc >= 3) std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), milliseconds);
  const bool extraRoots = argc == 4 && std::strcmp(argv[3], kExtraRootsArgument) == 0;
  if (argc < 3 || argc > 4 || (argc == 4 && !extraRoots) || milliseconds < 0 ||
      !isOpen(kServerSocket) || !isOpen(kPlainSocket) || (extraRoots && !isOpen(kExtraRootsFile))) {
    std::fputs("hov-tls: the TLS client of hov, started by hov only\n", stderr);
    return 2;
  }
  std::string extraPem;
  if (extraRoots) {
    extraPem = readAll(kExtraRootsFile);
    ::close(kExtraRootsFile);
  }

  asio::io_context io;
  boost::system::error_code failed;
  asio::local::stream_protocol::socket plain(io);
  plain.assign(asio::local::stream_protocol(), kPlainSocket, failed);
  asio::ip::tcp::socket server(io);
  if (!failed) server.assign(protocolOf(kServerSocket), kServerSocket, failed);
  if (failed) return 2;

  // The roots are looked up where the environment hov passed on says.
  http::TlsClient client(extraPem, platform::processEnvironment());
  std::string cause;
  std::unique_ptr<http::TlsStream> stream = client.handshake(
      io, std::move(server), argv[1], std::chrono::milliseconds(milliseconds), cause);
  const std::string status = (stream ? std::string(kHandshakeDone) : cause) + "\n";
  asio::write(plain, asio::buffer(status), failed);
  if (!stream || failed) return 0;
  http::relay(io, *stream, plain);
  return 0;
}
