#include "roff.h"

#include <cstdint>
#include <cstdio>

namespace manpages {

namespace {

// The length of the UTF-8 sequence that starts with this byte, or 0 for a byte that cannot start
// one. The texts come from the program's own records, which are valid UTF-8.
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// "\[u2588]" for U+2588; roff wants at least four upper-case hexadecimal digits.
std::string codePointEscape(std::uint32_t codePoint) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\[u%04X]", static_cast<unsigned>(codePoint));
  return buffer;
}

}  // namespace

std::string escape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = sequenceLength(lead);
    if (length == 1) {
      if (lead == '\\') out += "\\e";
      else if (lead == '-') out += "\\-";
      else out += static_cast<char>(lead);
      ++i;
      continue;
    }
    if (length == 0 || i + length > text.size()) {
      out += codePointEscape(0xFFFD);  // a stray byte shows as the replacement character
      ++i;
      continue;
    }
    std::uint32_t codePoint = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
      codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out += codePointEscape(codePoint);
    i += length;
  }
  return out;
}

std::string textLine(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  std::string line = escape(text);
  if (!line.empty() && (line.front() == '.' || line.front() == '\'')) line.insert(0, "\\&");
  return line;
}

std::string filledLines(std::string_view text) {
  constexpr std::size_t kWidth = 80;
  std::string out;
  std::string line;
  auto finish = [&] {
    if (!line.empty()) out += textLine(line) + "\n";
    line.clear();
  };
  while (!text.empty()) {
    std::size_t start = text.find_first_not_of(" \n");
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    std::string_view word = text.substr(0, text.find_first_of(" \n"));
    text.remove_prefix(word.size());
    // The guard and the escapes count too: measure the line as it will be written.
    std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (!line.empty() && textLine(candidate).size() > kWidth) finish();
    line = line.empty() ? std::string(word) : line + " " + std::string(word);
  }
  finish();
  return out;
}

}  // namespace manpages
