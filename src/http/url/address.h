// Host texts that are IP addresses, as Asio holds them.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace http {

/// The address a host text names when text::readIp reads it (the program's one reader of
/// address texts, the same on every system), in the family it is written in: IPv6 text stays
/// IPv6, also for an IPv4-mapped address. None for a name.
std::optional<boost::asio::ip::address> hostAddress(std::string_view host);

/// The address in network byte order, 4 bytes for IPv4 and 16 for IPv6: the form in which a
/// certificate names an address.
std::string addressBytes(const boost::asio::ip::address& address);

}  // namespace http
