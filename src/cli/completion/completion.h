// Shell completion: the `completion` command with its four script writers, and the hidden
// completion-request command that answers the scripts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/command_tree.h"
#include "cli/resolve.h"

namespace cli {

/// Makes the request command (__complete, alias __completeNoDesc) the tree's completionRequest.
void addCompletionRequestCommand(CommandTree& tree);

/// When the words are a completion request (their first word that may name a subcommand of the
/// root is the request command's name or alias): the request command, called by that word,
/// with the other words. Otherwise none, and the words are resolved as usual.
std::optional<Resolution> resolveCompletionRequest(const CommandTree& tree,
                                                   const std::vector<std::string>& words);

/// Adds `completion` with bash, zsh, fish and powershell under the root (unless the root has a
/// command named or aliased "completion"), and gives the help command its argument completion.
void addCompletionCommand(CommandTree& tree);

}  // namespace cli
