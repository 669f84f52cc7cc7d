#include "http/url/address.h"

#include "text/ip_address.h"

namespace http {

std::optional<boost::asio::ip::address> hostAddress(std::string_view host) {
  const std::optional<text::IpAddress> read = text::readIp(host);
  if (!read) return std::nullopt;
  if (host.find(':') != std::string_view::npos) return boost::asio::ip::address_v6(*read);
  return boost::asio::ip::address_v4({(*read)[12], (*read)[13], (*read)[14], (*read)[15]});
}

}  // namespace http
