// Deliberately plain second readings of the address and integer rules of the command line,
// written straight from the rules and without any cleverness, so the fuzzer can hold the
// program's readers against them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fuzz {

using Address = std::array<std::uint8_t, 16>;

/// Dotted-decimal IPv4 (returned IPv4-mapped) or RFC 4291 IPv6 text, after trimming Unicode
/// white space at both ends; nothing when the text is neither.
std::optional<Address> referenceParseIp(std::string_view text);

/// Dotted decimal for IPv4-mapped addresses, else eight lower-case groups with the first
/// longest run of two or more zero groups written "::".
std::string referenceFormatIp(const Address& address);

struct ReferenceInteger {
  enum class Result { Ok, Syntax, Range } result = Result::Syntax;
  std::int64_t value = 0;
};

/// Sign, base prefix (0x 0o 0b, or a leading 0 for octal), digits with single underscores
/// between digits or after a prefix, within the signed 64-bit range.
ReferenceInteger referenceParseInt(std::string_view text);

}  // namespace fuzz
