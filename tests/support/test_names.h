// Names for the cases of parameterised tests, so that a run lists "Grammar/ParseTable.X/
// DashH_web1" rather than a number or the bytes of a case object, and CTest patterns can name a
// case. Google Test takes letters, digits and underscores only, and refuses two cases of one
// table with the same name, so a clash shows at once.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

/// The name generator of a table whose cases carry their own: a `name` field.
struct CaseNameField {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

/// The words of a command line as one name: letters and digits as they are, the common marks
/// spelled out ("-H" "a=b" -> "DashH_aEqb"), other bytes as X and their hexadecimal value, words
/// joined by underscores; "Empty" for an empty word, "NoWords" for none.
inline std::string nameOfWords(const std::vector<std::string>& words) {
  if (words.empty()) return "NoWords";
  std::string name;
  for (const std::string& word : words) {
    if (!name.empty()) name += '_';
    if (word.empty()) name += "Empty";
    for (const char c : word) {
      const unsigned char byte = static_cast<unsigned char>(c);
      if (std::isalnum(byte)) {
        name += c;
        continue;
      }
      switch (c) {
        case '-': name += "Dash"; break;
        case '=': name += "Eq"; break;
        case '.': name += "Dot"; break;
        case ':': name += "Colon"; break;
        case ' ': name += "Space"; break;
        case '_': name += "Underscore"; break;
        default: {
          char hex[4];
          std::snprintf(hex, sizeof hex, "X%02X", byte);
          name += hex;
        }
      }
    }
  }
  return name;
}

/// A sentence as one name in capitalised words: "kinds and order" -> "KindsAndOrder".
inline std::string nameOfSentence(std::string_view sentence) {
  std::string name;
  bool wordStart = true;
  for (const char c : sentence) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (!std::isalnum(byte)) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
    wordStart = false;
  }
  return name;
}

}  // namespace testsupport
