/*
 * Joins the system's own name for an operation to its message for the error: a failed read starts
 * with "read: " on POSIX and "wsarecv: " on Windows.
 */
#include "http/connect/socket_errors.h"

namespace http {

namespace {

std::string failure(std::string_view operation, const boost::system::error_code& ec) {
  return std::string(operation) + ": " + socketErrorText(ec);
}

}  // namespace

std::string connectFailure(const boost::system::error_code& ec) {
  return failure(kSocketOperationNames.connect, ec);
}

std::string readFailure(const boost::system::error_code& ec) {
  return failure(kSocketOperationNames.read, ec);
}

std::string writeFailure(const boost::system::error_code& ec) {
  return failure(kSocketOperationNames.write, ec);
}

}  // namespace http
