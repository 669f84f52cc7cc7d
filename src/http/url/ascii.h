// Letter case of ASCII text: schemes, host names and field values compare without it.
#pragma once

#include <string>
#include <string_view>

namespace http {

inline char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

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

}  // namespace http
