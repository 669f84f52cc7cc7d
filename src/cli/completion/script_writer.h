// The completion scripts of the shells of the table (shells.h), built from their templates.
#pragma once

#include <string>
#include <string_view>

namespace cli {

/// The whole completion script for the shell of that name ("bash", "zsh", "fish",
/// "powershell"...) of the program `programName`; with `descriptions` false the script requests
/// __completeNoDesc. Lines end with a single line feed. Returns an empty string for a name that
/// is no shell of the table.
std::string completionScript(std::string_view shellName, std::string_view programName,
                             bool descriptions);

/// The text with every "@PROGRAM@" replaced by the program's name, as it is.
std::string fillProgramName(std::string_view text, std::string_view programName);

}  // namespace cli
