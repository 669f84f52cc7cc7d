// Texts of socket failures, in the words of the operating system. Each system has its own
// implementation file (socket_errors_posix.cpp, ...).
#pragma once

#include <boost/system/error_code.hpp>
#include <string>
#include <string_view>

namespace http {

/// The failure of opening a TCP connection: "connect: connection refused".
std::string connectFailure(const boost::system::error_code& ec);

/// A failed read on a connection: "read: connection reset by peer".
std::string readFailure(const boost::system::error_code& ec);

/// A failed write on a connection: "write: broken pipe".
std::string writeFailure(const boost::system::error_code& ec);

/// A failed name lookup: "lookup example.invalid: no such host".
std::string lookupFailure(std::string_view host, const boost::system::error_code& ec);

}  // namespace http
