// Resolution: walking down the tree by the words that name subcommands, before any flag is
// parsed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"

namespace cli {

struct Resolution {
  CommandNode* command = nullptr;        // the command reached (the root when resolution fails)
  std::vector<std::string> remaining;    // the words minus those that selected subcommands
  Error error;                           // "unknown command %q for %q%s" at the root
};

/// The index of the first word that may name a subcommand of the command: flags known to the
/// command and needing a value hide the word after them, an end-of-flags marker everything
/// after it. None when there is no such word.
std::optional<std::size_t> firstCommandWord(CommandNode& command,
                                            const std::vector<std::string>& words);

/// Resolves the words from the root; sets the called-as word of every selected command.
Resolution resolve(CommandNode& root, const std::vector<std::string>& words);

}  // namespace cli
