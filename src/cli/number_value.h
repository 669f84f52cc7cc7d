// The `count` and `bool` value kinds: reading signed integers and truth values.
#pragma once

#include <cstdint>
#include <string_view>

#include "cli/command.h"

namespace cli {

/// Reads an optional sign, then "0x"/"0o"/"0b" (either case) or a leading "0" (octal) or
/// decimal digits, with single underscores between digits or after a base prefix, within the
/// signed 64-bit range. On failure returns the reason
/// `parseInt: parsing "<text as quote()>": invalid syntax` or `...: value out of range`.
Error parseInt64(std::string_view text, std::int64_t& out);

/// 1 t T TRUE true True / 0 f F FALSE false False; otherwise
/// `parseBool: parsing "<text>": invalid syntax`.
Error parseBool(std::string_view text, bool& out);

}  // namespace cli
