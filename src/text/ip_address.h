// Address texts: the one reader and the one writer of IP addresses, the same on every system.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

/// An address in its 16-byte IPv6 form; IPv4 addresses are held IPv4-mapped (::ffff:a.b.c.d).
using IpAddress = std::array<std::uint8_t, 16>;

/// Reads the whole text as dotted IPv4 (no leading zeros) or IPv6 (at most one "::", optional
/// IPv4 tail, no zone, no brackets). Nothing else is accepted: no port, no white space, no
/// shortened IPv4 forms. IPv4 is returned IPv4-mapped. No value when the text is not an address.
std::optional<IpAddress> readIp(std::string_view text);

/// Whether the address is IPv4 held IPv4-mapped.
bool isIpv4Mapped(const IpAddress& address);

/// Dotted decimal for IPv4-mapped addresses, otherwise the canonical lower-case IPv6 text
/// with the longest (first of equal) run of two or more zero groups written "::".
std::string formatIp(const IpAddress& address);

/// formatIp, or "<nil>" for no address.
std::string formatIp(const std::optional<IpAddress>& address);

}  // namespace text
