/*
 * Turns a completion directive, a number made of flag bits, into readable text.
 */
#include "cli/completion/directive.h"

#include <array>
#include <string_view>

namespace cli {

std::string directiveName(int directive) {
  // Six named bits cover 0 to 63.
  if (directive < 0 || directive >= 64) {
    return "ERROR: unexpected ShellCompDirective value: " + std::to_string(directive);
  }
  // Zero has no bit set, so the loop would return an empty name.
  if (directive == kDirectiveDefault) return "ShellCompDirectiveDefault";

  // Indexed by bit number, lowest bit first.
  static constexpr std::array<std::string_view, 6> kBitNames = {
      "ShellCompDirectiveError",      "ShellCompDirectiveNoSpace",
      "ShellCompDirectiveNoFileComp", "ShellCompDirectiveFilterFileExt",
      "ShellCompDirectiveFilterDirs", "ShellCompDirectiveKeepOrder",
  };
  // For example, 6 gives "ShellCompDirectiveNoSpace, ShellCompDirectiveNoFileComp".
  std::string name;
  for (std::size_t bit = 0; bit < kBitNames.size(); ++bit) {
    if ((directive & (1 << bit)) == 0) continue;
    if (!name.empty()) name += ", ";
    name += kBitNames[bit];
  }
  return name;
}

}  // namespace cli
