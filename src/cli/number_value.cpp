/*
 * Parses the integer and boolean texts of flag values by hand, each with a fixed syntax. Both
 * parsers write out only on success and otherwise return a message from readerError that quotes
 * the whole input, sign and prefix included.
 */
#include "cli/number_value.h"

#include <string>

#include "text/quote.h"

namespace cli {

namespace {

Error readerError(std::string_view reader, std::string_view text, std::string_view reason) {
  std::string message(reader);
  message += ": parsing ";
  message += text::quote(text);
  message += ": ";
  message += reason;
  return message;
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Larger than any base used here, so the digit check refuses the character; letters past the
  // base, such as 'g' (16) in hexadecimal, fail the same way.
  return 99;
}

}  // namespace

Error parseInt64(std::string_view text, std::int64_t& out) {
  const auto invalid = [&] { return readerError("parseInt", text, "invalid syntax"); };
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return invalid();

  unsigned base = 10;
  // Whether an underscore may come next: right after a digit, or after a "0x"-style prefix.
  bool underscoreAllowed = false;
  // A lone "0" skips this and is read as a decimal digit.
  if (s.size() > 1 && s[0] == '0') {
    switch (s[1]) {
      case 'x':
      case 'X': base = 16; break;
      case 'o':
      case 'O': base = 8; break;
      case 'b':
      case 'B': base = 2; break;
      default: base = 8; break;  // "0" then octal digits; the "0" itself is one of them
    }
    // A bare leading zero stays in the text as a digit, so "017" gives 15 and "0_7" may have its
    // underscore.
    if (base != 8 || s[1] == 'o' || s[1] == 'O') {
      s.remove_prefix(2);
      underscoreAllowed = true;
    }
  }

  // The magnitude, kept exact up to 2^63; anything larger is only marked out of range so that
  // the rest of the text is still checked for syntax.
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  std::uint64_t magnitude = 0;
  bool tooLarge = false;
  bool sawDigit = false;
  bool lastWasUnderscore = false;
  for (const char c : s) {
    if (c == '_') {
      if (!underscoreAllowed) return invalid();
      underscoreAllowed = false;
      lastWasUnderscore = true;
      continue;
    }
    const auto digit = static_cast<unsigned>(digitValue(c));
    if (digit >= base) return invalid();
    sawDigit = true;
    underscoreAllowed = true;
    lastWasUnderscore = false;
    // Tests before multiplying, so magnitude cannot wrap. In base 10, 922337203685477580 followed
    // by 8 gives exactly 2^63 and passes; followed by 9 it is too large.
    if (tooLarge || magnitude > (kLimit - digit) / base) {
      tooLarge = true;
    } else {
      magnitude = magnitude * base + digit;
    }
  }
  // Refuses "0x" without digits and a trailing underscore as in "1_".
  if (!sawDigit || lastWasUnderscore) return invalid();
  // 2^63 itself fits only as a negative number.
  if (tooLarge || (!negative && magnitude == kLimit)) {
    return readerError("parseInt", text, "value out of range");
  }
  // Negating while unsigned avoids signed overflow for the lowest value, whose magnitude int64
  // cannot hold.
  out = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return std::nullopt;
}

// Matches whole words exactly, so "tRUE" or " true" is refused.
Error parseBool(std::string_view text, bool& out) {
  static constexpr std::string_view kTrue[] = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::string_view kFalse[] = {"0", "f", "F", "FALSE", "false", "False"};
  for (const auto word : kTrue) {
    if (text == word) {
      out = true;
      return std::nullopt;
    }
  }
  for (const auto word : kFalse) {
    if (text == word) {
      out = false;
      return std::nullopt;
    }
  }
  return readerError("parseBool", text, "invalid syntax");
}

}  // namespace cli
