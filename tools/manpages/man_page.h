// One manual page per command of the tree, rendered from the records that print its help.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace manpages {

struct PageHeading {
  std::string date;     // YYYY-MM-DD
  std::string source;   // "hov 0.1.0"
  std::string summary;  // the root's one-line summary, which its records do not hold
};

/// The commands that get a page: the root and every command below it that is not hidden, in
/// path order. Gives each the help flag that its help listing shows.
std::vector<cli::CommandNode*> documentedCommands(cli::CommandNode& root);

/// "hov-instance-register": the command path with its words joined by hyphens.
std::string pageName(const cli::CommandNode& command);

/// The page in man(7) roff: NAME, SYNOPSIS, DESCRIPTION, OPTIONS, ENVIRONMENT (where variables
/// act), EXIT STATUS and SEE ALSO.
std::string manPage(cli::CommandNode& command, const PageHeading& heading);

}  // namespace manpages
