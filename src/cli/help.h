// Help texts, usage blocks and flag listings: renderers over the command records.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace cli {

/// Defines the help flag (--help/-h, bool, "help for <name>") unless the command has a flag
/// named help.
void ensureHelpFlag(CommandNode& command);

/// Not hidden, not its parent's help command, and runnable or with an available subcommand.
bool isAvailable(const CommandNode& command);

/// The subcommands sorted by name (sorting once, then keeping the sorted mark).
const std::vector<CommandNode*>& sortedChildren(CommandNode& command);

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
/// "hov instance register [flags]", "hov instance [command]".
std::vector<std::string> usageLines(CommandNode& command);

/// The whole help text: description, blank line, usage block.
std::string helpText(CommandNode& command);
/// "Usage:" to the end, ending with one line break.
std::string usageBlock(CommandNode& command);
/// One aligned line per flag, in byte order of the long names, each ending with a line break.
std::string flagListing(const std::vector<FlagSpec>& flags);

}  // namespace cli
