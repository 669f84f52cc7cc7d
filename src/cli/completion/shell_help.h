// The long descriptions of `completion` and of its shell subcommands: how to load each script.
#pragma once

#include <string>
#include <string_view>

namespace cli {

/// The long description of the `completion` command of the program.
std::string completionLongDescription(std::string_view programName);

/// How to load the script of `shell` ("bash", "zsh", "fish" or "powershell") for the program;
/// empty for another shell.
std::string shellLongDescription(std::string_view shell, std::string_view programName);

}  // namespace cli
