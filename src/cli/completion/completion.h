// Shell completion: the `completion` command with its four script writers, and the hidden
// completion-request command that answers the scripts.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace cli {

/// Adds the request command (__complete, alias __completeNoDesc) under the root, resolves the
/// words, and takes it out again unless they target it.
void addCompletionRequestCommand(CommandNode& root, const std::vector<std::string>& words);

/// Adds `completion` with bash, zsh, fish and powershell under the root (unless the root has a
/// command named or aliased "completion"), and gives the help command its argument completion.
void addCompletionCommand(CommandNode& root);

}  // namespace cli
