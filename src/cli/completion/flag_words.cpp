/*
 * Reads a single command-line word by its leading dashes and its first "=", copying what it finds
 * into strings that do not depend on the viewed word.
 */
#include "cli/completion/flag_words.h"

namespace cli {

bool isFlagWord(std::string_view word) {
  if (word.size() >= 3 && word.starts_with("--")) return true;
  return word.size() >= 2 && word[0] == '-' && word[1] != '-';
}

FlagReference flagNamedByWord(std::string_view word) {
  if (word.starts_with("--")) return {std::string(word.substr(2)), false};
  // back() needs a non-empty word, which holds once isFlagWord has returned true.
  return {std::string(1, word.back()), true};
}

std::optional<FlagAssignment> flagAssignment(std::string_view word) {
  if (!word.starts_with("-")) return std::nullopt;
  std::size_t equals = word.find('=');
  if (equals == std::string_view::npos) return std::nullopt;

  FlagAssignment assignment;
  assignment.value = std::string(word.substr(equals + 1));
  if (word.starts_with("--")) {
    // The dashes fill positions 0 and 1, so `equals` is at least 2 and the length cannot wrap;
    // "--=x" gives an empty name.
    assignment.flag = {std::string(word.substr(2, equals - 2)), false};
  } else {
    // "-=x": the character before "=" is the dash itself, which names no shorthand.
    assignment.flag = {std::string(1, word[equals - 1]), true};
  }
  return assignment;
}

}  // namespace cli
