// ASCII text as the protocols read it: the letter case of schemes, host names and field names,
// and the control characters no request line or header field may hold. Unicode's letter case,
// for what people type, is text/unicode.h's.
#pragma once

#include <string>
#include <string_view>

namespace text {

inline char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

/// The text with A-Z lower-cased; every other byte, UTF-8 included, as it is.
inline std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

/// True when `text` begins with `prefix`, which is given in lower case, in any letter case.
inline bool startsWithIgnoringCase(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (std::size_t i = 0; i < lowerPrefix.size(); ++i)
    if (lowerAscii(text[i]) != lowerPrefix[i]) return false;
  return true;
}

/// Whether the text holds an ASCII control character (0x00-0x1F or DEL), which would end a line
/// of a request head early or smuggle another one into it. A blank is no control character.
inline bool hasControlCharacter(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

}  // namespace text
