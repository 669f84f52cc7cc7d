// What the host of a URL names: an IP address, a DNS name, or nothing that can be looked up.
// Connections are dialled and TLS peers checked from this one reading, so that a text is never
// an address to one part of the program and a name to another.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace http {

enum class HostKind {
  Address,  ///< an IPv4 or IPv6 address as text::readIp reads it
  Name,     ///< a DNS name, looked up before dialling
  NoName,   ///< neither ("<nil>", "a..b", "ex!ample"): no lookup can find it
};

/// Reads a host text (an IPv6 address without brackets). An address is what text::readIp
/// accepts: IPv4 only as four decimal numbers without leading zeros. A name is labels of
/// letters, digits, '-' and '_', each 1 to 63 bytes, at most 253 bytes in all, with an
/// optional final dot, whose last label is not a number.
///
/// A text whose last label is a number (digits, or "0x" and hex digits) but that is not an
/// address is refused: other readers take "127.1", "127.0.0.010", "0x7f.0.0.1" or "1.2.3.4.5"
/// for addresses of their own making, or for names. Returns nullopt with the cause
/// "neither an IP address nor a DNS name" for those.
std::optional<HostKind> readHostKind(std::string_view host, std::string& cause);

}  // namespace http
