// One run of a command, as its action receives it: made by resolving and parsing the words,
// so that the tree's definitions are only read.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/flag_values.h"

namespace cli {

struct Invocation {
  const CommandNode& command;
  std::string calledAs;  // the word that selected the command: its name or an alias
  FlagValues flags;      // its own flags and the help flag, as the words set them
  std::vector<std::string> positional;
};

}  // namespace cli
