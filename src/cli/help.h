// Help texts, usage blocks and flag listings: renderers over the command records.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace cli {

/// Not hidden, not the help command, and runnable or with an available subcommand.
bool isAvailable(const CommandNode& command);

/// The subcommands sorted by name.
const std::vector<CommandNode*>& sortedChildren(const CommandNode& command);

/// One flag as the listing shows it, in parts: "-C, --controller ip" is the names, the type word
/// and (for a flag with an optional value) the "[=value]" form; the help text has its back-quoted
/// type word unquoted; the default, when not the kind's zero, is " (default ...)".
struct FlagDescription {
  char shorthand = 0;
  std::string name;
  std::string typeWord;       // empty for a flag that takes no value
  std::string optionalValue;  // "[=...]", or empty
  std::string help;
  std::string defaultSuffix;  // " (default ...)", or empty
};
FlagDescription describeFlag(const FlagSpec& flag);

/// The lines of the usage block between "Usage:" and the first blank line, without indentation:
/// "hov instance register [flags]", "hov instance [command]". `help` says whether the command
/// has its help flag at this stage, which counts as a flag.
std::vector<std::string> usageLines(const CommandNode& command, HelpFlag help);

/// The whole help text: description, blank line, usage block.
std::string helpText(const CommandNode& command, HelpFlag help);
/// "Usage:" to the end, ending with one line break.
std::string usageBlock(const CommandNode& command, HelpFlag help);
/// One aligned line per flag, in byte order of the long names, each ending with a line break.
std::string flagListing(const std::vector<FlagSpec>& flags);

}  // namespace cli
