// Socket settings that each operating system spells differently (socket_options_posix.cpp, ...).
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <chrono>

namespace http {

/// The TCP keep-alive time of every connection.
constexpr std::chrono::seconds kKeepAliveTime{30};

/// Turns TCP keep-alive on, with the first probe after `idle` without traffic and further probes
/// `idle` apart. Failures are ignored: the connection works without keep-alive too.
void enableKeepAlive(boost::asio::ip::tcp::socket& socket, std::chrono::seconds idle);

}  // namespace http
