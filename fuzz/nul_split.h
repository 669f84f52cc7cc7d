// Fuzz inputs that carry several texts separate them with NUL bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

/// "a\0b\0" gives {"a", "b", ""}; the empty input gives no text at all.
inline std::vector<std::string> splitOnNul(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> texts;
  if (size == 0) return texts;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (;;) {
    const std::size_t nul = rest.find('\0');
    texts.emplace_back(rest.substr(0, nul));
    if (nul == std::string_view::npos) return texts;
    rest.remove_prefix(nul + 1);
  }
}

}  // namespace fuzz
