#include <boost/asio/error.hpp>

#include "http/url/ascii.h"
#include "http/connect/socket_errors.h"

namespace http {

namespace {

// The system's message in lower case ("Connection refused" becomes "connection refused"), as
// the rest of an error line is written.
std::string systemText(const boost::system::error_code& ec) {
  return lowerAscii(ec.message());
}

}  // namespace

std::string connectFailure(const boost::system::error_code& ec) {
  return "connect: " + systemText(ec);
}

std::string readFailure(const boost::system::error_code& ec) { return "read: " + systemText(ec); }

std::string writeFailure(const boost::system::error_code& ec) {
  return "write: " + systemText(ec);
}

std::string lookupFailure(std::string_view host, const boost::system::error_code& ec) {
  std::string text = "lookup ";
  text += host;
  text += ": ";
  if (ec == boost::asio::error::host_not_found || ec == boost::asio::error::no_data)
    text += "no such host";
  else if (ec == boost::asio::error::host_not_found_try_again)
    text += "temporary failure in name resolution";
  else
    text += systemText(ec);
  return text;
}

}  // namespace http
