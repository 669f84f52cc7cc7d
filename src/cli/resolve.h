// Resolution: walking down the tree by the words that name subcommands, before any flag is
// parsed.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace cli {

struct Resolution {
  CommandNode* command = nullptr;        // the command reached (the root when resolution fails)
  std::vector<std::string> remaining;    // the words minus those that selected subcommands
  Error error;                           // "unknown command %q for %q%s" at the root
};

/// Resolves the words from the root; sets the called-as word of every selected command.
Resolution resolve(CommandNode& root, const std::vector<std::string>& words);

}  // namespace cli
