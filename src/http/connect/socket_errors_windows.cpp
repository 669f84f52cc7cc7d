#include <boost/asio/error.hpp>

#include "http/connect/socket_errors.h"
#include "http/connect/system_message_windows.h"

namespace http {

namespace {

// Socket failures carry Winsock codes in the system category; anything else (the end of a
// stream, a library's own condition) is described by its own category.
std::string errorText(const boost::system::error_code& ec) {
  if (ec.category() == boost::system::system_category())
    return systemMessage(static_cast<unsigned long>(ec.value()));
  return ec.message();
}

}  // namespace

std::string connectFailure(const boost::system::error_code& ec) {
  return "connectex: " + errorText(ec);
}

std::string readFailure(const boost::system::error_code& ec) { return "wsarecv: " + errorText(ec); }

std::string writeFailure(const boost::system::error_code& ec) {
  return "wsasend: " + errorText(ec);
}

std::string lookupFailure(std::string_view host, const boost::system::error_code& ec) {
  std::string text = "lookup ";
  text += host;
  text += ": ";
  if (ec == boost::asio::error::host_not_found || ec == boost::asio::error::no_data)
    text += "no such host";
  else
    text += errorText(ec);
  return text;
}

}  // namespace http
