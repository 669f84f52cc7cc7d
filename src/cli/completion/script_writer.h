// The completion scripts for the four shells, built from their templates.
#pragma once

#include <string>
#include <string_view>

namespace cli {

/// The whole completion script for `shell` ("bash", "zsh", "fish" or "powershell") of the
/// program `programName`; with `descriptions` false the script requests __completeNoDesc.
/// Lines end with a single line feed. Returns an empty string for any other shell name.
std::string completionScript(std::string_view shell, std::string_view programName, bool descriptions);

}  // namespace cli
