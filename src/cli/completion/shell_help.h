// The long descriptions of `completion` and of its shell subcommands: how to load each script.
#pragma once

#include <string>
#include <string_view>

namespace cli {

/// The long description of the `completion` command of the program.
std::string completionLongDescription(std::string_view programName);

/// How to load the script of the shell of that name for the program (its help template in the
/// table of shells); empty for a name that is no shell of the table.
std::string shellLongDescription(std::string_view shellName, std::string_view programName);

}  // namespace cli
