// Resolution: walking down the tree by the words that name subcommands, before any flag is
// parsed. It only finds things out; what a failed resolution means to the user is written by the
// report (cli/report.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"

namespace cli {

struct Resolution {
  const CommandNode* command = nullptr;  // the command reached (the root when a word is refused)
  std::vector<std::string> remaining;    // the words minus those that selected subcommands
  /// The words by which the commands from the root down to the one reached were called: the
  /// root's name, then each word that resolution consumed (a name or an alias).
  std::vector<std::string> calledAs;
  /// The word that named no subcommand of the root, which refuses it: resolution failed.
  std::optional<std::string> unmatched;

  bool failed() const { return unmatched.has_value(); }
};

/// The index of the first word that may name a subcommand of the command: flags known to the
/// command and needing a value hide the word after them, an end-of-flags marker everything
/// after it. None when there is no such word.
std::optional<std::size_t> firstCommandWord(const CommandNode& command,
                                            const std::vector<std::string>& words);

/// Resolves the words from the root. Only the commands' own flags are known at this stage.
Resolution resolve(const CommandNode& root, const std::vector<std::string>& words);

}  // namespace cli
