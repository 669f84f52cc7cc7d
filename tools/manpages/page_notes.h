// What a manual page says beyond the help text: the environment variables that act on a command
// and its exit statuses. The records of the command tree do not hold these.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace manpages {

struct Entry {
  std::string term;  // a variable's name, or an exit status
  std::string text;
};

/// The variables that change what the command does, in the order a reader looks for them; none
/// for a command that reads no variable.
std::vector<Entry> environmentOf(const cli::CommandNode& command);

/// Each exit status of the command with when it occurs.
std::vector<Entry> exitStatusesOf(const cli::CommandNode& command);

}  // namespace manpages
