/*
 * Reads an address by passing the trimmed text to the shared reader.
 */
#include "cmdline/ip_value.h"

#include "text/unicode.h"

namespace cmdline {

std::optional<IpAddress> parseIp(std::string_view text) {
  return text::readIp(text::trimSpace(text));
}

}  // namespace cmdline
