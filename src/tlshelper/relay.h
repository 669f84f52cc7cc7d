// After the handshake: the server's bytes to hov in frames, hov's bytes to the server.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>

#include "tlshelper/tls_client.h"

namespace http {

/// Runs until hov closes its end of `plain` (or it fails); the server's end of the stream is
/// handed on as a frame and does not stop the relay.
void relay(boost::asio::io_context& io, TlsStream& server,
           boost::asio::local::stream_protocol::socket& plain);

}  // namespace http
