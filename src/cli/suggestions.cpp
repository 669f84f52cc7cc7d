#include "cli/suggestions.h"

#include <algorithm>
#include <vector>

#include "cli/help.h"
#include "text/unicode.h"

namespace cli {

namespace {

constexpr std::size_t kSuggestionDistance = 2;

}  // namespace

std::size_t editDistance(std::string_view a, std::string_view b) {
  // One row of the classic dynamic programme; row[j] is the distance between the current
  // prefix of a and the first j bytes of b.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      std::size_t substitution = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string suggestionBlock(const CommandNode& root, std::string_view word) {
  const std::string typed = text::toLower(word);
  std::string block;
  for (const CommandNode* child : root.children) {
    if (!isAvailable(*child)) continue;
    const std::string name = text::toLower(child->name());
    bool close = editDistance(typed, name) <= kSuggestionDistance;
    bool prefix = name.compare(0, typed.size(), typed) == 0;
    if (close || prefix) block += "\t" + std::string(child->name()) + "\n";
  }
  if (block.empty()) return "";
  return "\n\nDid you mean this?\n" + block;
}

}  // namespace cli
