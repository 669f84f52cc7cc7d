/*
 * Turns bytes into printable text through a hex digit table, one input byte at a time: 0x1b gives
 * digits 1 and b, written as \x1b.
 */
#include "log_text.h"

namespace devcontroller {

std::string escapedForLog(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    }
  }
  return out;
}

}  // namespace devcontroller
