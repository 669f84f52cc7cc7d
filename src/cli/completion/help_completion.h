// Completion of the `help` command's arguments: the names of the commands it can explain.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace cli {

/// The subcommands (with their short descriptions) of the command that `args` name from the
/// root, whose names begin with `toComplete`; directive 4. Nothing, directive 4, when the
/// arguments name no command.
Completions completeHelpTopics(const CommandNode& help, const std::vector<std::string>& args,
                               std::string_view toComplete);

}  // namespace cli
