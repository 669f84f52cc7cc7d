#include "tlshelper/relay.h"

#include <cerrno>

#include <array>
#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/write.hpp>

#include "tlshelper/protocol.h"

namespace http {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
using namespace tls_helper;

namespace {

class Relay {
 public:
  Relay(asio::io_context& io, TlsStream& server, asio::local::stream_protocol::socket& plain)
      : io_(io), server_(server), plain_(plain) {}

  void start() {
    readServer();
    readHov();
  }

 private:
  void readServer() {
    server_.async_read_some(asio::buffer(fromServer_), [this](boost::system::error_code ec,
                                                              std::size_t n) {
      if (ec) {
        endOfServer(ec);
        return;
      }
      header_[0] = kData;
      putNumber(header_.data() + 1, static_cast<std::uint32_t>(n));
      const std::array<asio::const_buffer, 2> frame{asio::buffer(header_),
                                                    asio::buffer(fromServer_.data(), n)};
      asio::async_write(plain_, frame, [this](boost::system::error_code failed, std::size_t) {
        if (failed) {
          io_.stop();
          return;
        }
        readServer();
      });
    });
  }

  // A peer that closes without a TLS close message ends the stream all the same; the framing
  // of the reply tells hov whether anything is missing. Any other failure is handed on by its
  // error number (a failure of the TLS library itself as a protocol error).
  void endOfServer(const boost::system::error_code& ec) {
    const boost::system::error_code cause = writeFailure_ ? writeFailure_ : ec;
    std::size_t size = 1;
    if (cause == asio::error::eof || cause == ssl::error::stream_truncated) {
      header_[0] = kEnd;
    } else {
      header_[0] = kFailure;
      const int number = cause.category() == boost::system::system_category() ? cause.value() : EPROTO;
      putNumber(header_.data() + 1, static_cast<std::uint32_t>(number));
      size = header_.size();
    }
    asio::async_write(plain_, asio::buffer(header_.data(), size),
                      [](boost::system::error_code, std::size_t) {});
  }

  void readHov() {
    plain_.async_read_some(asio::buffer(fromHov_), [this](boost::system::error_code ec,
                                                          std::size_t n) {
      if (ec) {  // hov closed its end: the connection is no longer wanted
        io_.stop();
        return;
      }
      asio::async_write(server_, asio::buffer(fromHov_.data(), n),
                        [this](boost::system::error_code failed, std::size_t) {
                          if (failed) {
                            // The pending read ends too, and says why.
                            writeFailure_ = failed;
                            boost::system::error_code ignored;
                            server_.lowest_layer().close(ignored);
                            return;
                          }
                          readHov();
                        });
    });
  }

  asio::io_context& io_;
  TlsStream& server_;
  asio::local::stream_protocol::socket& plain_;
  std::array<char, 16384> fromServer_{};
  std::array<char, 16384> fromHov_{};
  std::array<char, 5> header_{};
  boost::system::error_code writeFailure_;
};

}  // namespace

void relay(asio::io_context& io, TlsStream& server, asio::local::stream_protocol::socket& plain) {
  Relay relay(io, server, plain);
  relay.start();
  io.restart();
  io.run();
}

}  // namespace http
