// The few Unicode operations the command-line layer needs, on UTF-8 bytes.
#pragma once

#include <string>
#include <string_view>

namespace cmdline {

/// Whether the code point is Unicode white space.
bool isUnicodeSpace(char32_t c);

/// The text without leading and trailing Unicode white space. Invalid bytes are not space.
std::string_view trimSpace(std::string_view text);
/// The text without trailing Unicode white space.
std::string_view trimRightSpace(std::string_view text);

/// Full Unicode lower-casing of each valid UTF-8 character; invalid bytes are kept as they are.
std::string toLower(std::string_view text);

}  // namespace cmdline
