#include "http/connect/socket_errors.h"
#include "text/ascii.h"

namespace http {

const SocketOperationNames kSocketOperationNames{"connect", "read", "write"};

// The system's message in lower case ("Connection refused" becomes "connection refused"), as
// the rest of an error line is written.
std::string socketErrorText(const boost::system::error_code& ec) {
  return text::lowerAscii(ec.message());
}

}  // namespace http
