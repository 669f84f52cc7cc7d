#include "http/connect/socket_errors.h"
#include "http/connect/system_message_windows.h"

namespace http {

const SocketOperationNames kSocketOperationNames{"connectex", "wsarecv", "wsasend"};

// Socket failures carry Winsock codes in the system category; anything else (the end of a
// stream, a library's own condition) is described by its own category.
std::string socketErrorText(const boost::system::error_code& ec) {
  if (ec.category() == boost::system::system_category())
    return systemMessage(static_cast<unsigned long>(ec.value()));
  return ec.message();
}

}  // namespace http
