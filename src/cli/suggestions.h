// "Did you mean this?" suggestions for an unknown command at the root.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/command.h"

namespace cli {

/// Least number of single-byte insertions, deletions and substitutions between a and b.
std::size_t editDistance(std::string_view a, std::string_view b);

/// "\n\nDid you mean this?\n\t<name>\n..." for the available subcommands of the root whose
/// lower-cased name is within distance 2 of the lower-cased word or begins with it; or "".
std::string suggestionBlock(const CommandNode& root, std::string_view word);

}  // namespace cli
