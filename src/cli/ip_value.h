// The `ip` value kind: an address text as typed on the command line.
#pragma once

#include <optional>
#include <string_view>

#include "text/ip_address.h"

namespace cli {

using text::IpAddress;

/// The address of text::readIp after trimming Unicode white space; no value when the text is
/// not an address.
std::optional<IpAddress> parseIp(std::string_view text);

using text::formatIp;

}  // namespace cli
