// The hidden completion-request command, as the rest of the completion code sees it.
#pragma once

#include "cmdline/command.h"

namespace cmdline {

/// Whether the request command is under the root, that is, whether this run answers a
/// completion request.
bool servesCompletionRequest(const CommandNode& root);

}  // namespace cmdline
