// The `ip` value kind: reading and writing address texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cmdline/command.h"

namespace cmdline {

/// Reads dotted IPv4 (no leading zeros) or IPv6 text (at most one "::", optional IPv4 tail,
/// no zone) after trimming Unicode white space. IPv4 is returned IPv4-mapped.
/// No value when the text is not an address.
std::optional<IpAddress> parseIp(std::string_view text);

/// Dotted decimal for IPv4-mapped addresses, otherwise the canonical lower-case IPv6 text
/// with the longest (first of equal) run of two or more zero groups written "::".
std::string formatIp(const IpAddress& address);

/// formatIp, or "<nil>" for no address.
std::string formatIp(const std::optional<IpAddress>& address);

}  // namespace cmdline
