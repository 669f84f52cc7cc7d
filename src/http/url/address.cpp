#include "http/url/address.h"

#include "text/ip_address.h"

namespace http {

std::optional<boost::asio::ip::address> hostAddress(std::string_view host) {
  const std::optional<text::IpAddress> read = text::readIp(host);
  if (!read) return std::nullopt;
  if (host.find(':') != std::string_view::npos) return boost::asio::ip::address_v6(*read);
  return boost::asio::ip::address_v4({(*read)[12], (*read)[13], (*read)[14], (*read)[15]});
}

std::string addressBytes(const boost::asio::ip::address& address) {
  if (address.is_v4()) {
    const auto bytes = address.to_v4().to_bytes();
    return std::string(bytes.begin(), bytes.end());
  }
  const auto bytes = address.to_v6().to_bytes();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace http
