/*
 * Trims around a typed address before reading; inner spaces still fail.
 */
#include "cli/ip_value.h"

#include "text/unicode.h"

namespace cli {

std::optional<IpAddress> parseIp(std::string_view text) {
  return text::readIp(text::trimSpace(text));
}

}  // namespace cli
