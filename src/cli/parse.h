// Parsing a command's words into its flag values and its positional list.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/flag_values.h"

namespace cli {

struct ParseResult {
  FlagValues flags;  // the command's own flags and the help flag, with what the words set
  std::vector<std::string> positional;
  /// The index among the words of the "--" that ended the flags; none when no such marker was
  /// met (a "--" taken as a flag's value ends nothing).
  std::optional<std::size_t> endOfFlags;
  Error error;  // the first fault met; values assigned before it stay
};

/// One scan from the left over the words, with the command's own flags and its help flag.
ParseResult parseFlags(const CommandNode& command, const std::vector<std::string>& words);
/// The same scan, starting from the values `flags` already hold (a count adds to its count).
ParseResult parseFlags(FlagValues flags, const std::vector<std::string>& words);

/// Converts the value text by the flag's kind and assigns it (a count may add one instead);
/// sets the changed mark. The error is "invalid argument %q for %q flag: %v".
Error assignFlag(FlagValue& flag, std::string_view value);

}  // namespace cli
