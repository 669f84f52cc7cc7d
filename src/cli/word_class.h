// The four classes of command-line words.
#pragma once

#include <string_view>

namespace cli {

/// Exactly "--".
inline bool isEndOfFlags(std::string_view word) { return word == "--"; }

/// "--name", "--name=value", "---x": begins with "--" and is longer than two bytes.
inline bool isLongFlagWord(std::string_view word) {
  return word.size() > 2 && word[0] == '-' && word[1] == '-';
}

/// "-H", "-ccc", "-Hweb1", "-c=3": begins with "-", longer than one byte, second byte not "-".
inline bool isShortFlagGroup(std::string_view word) {
  return word.size() > 1 && word[0] == '-' && word[1] != '-';
}

}  // namespace cli
