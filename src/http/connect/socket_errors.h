// Texts of socket failures, in the words of the operating system: the operation as the system
// names it, then its message for the error. The sentences are the same everywhere
// (socket_errors.cpp); each system names its operations and words its messages in a file of its
// own (socket_errors_posix.cpp, socket_errors_windows.cpp).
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

/// What each system calls the socket operations ("connect" on Linux, "connectex" on Windows).
struct SocketOperationNames {
  std::string_view connect, read, write;
};
extern const SocketOperationNames kSocketOperationNames;

/// The system's message for the error, as an error line writes it.
std::string socketErrorText(const boost::system::error_code& ec);

}  // namespace http
