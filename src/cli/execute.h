// Execution of the chosen command: help flag, parse, help request, validator, required flags,
// action.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/flag_values.h"

namespace cli {

enum class Outcome { ActionRan, HelpRequested, Failed };

struct Execution {
  Outcome outcome = Outcome::ActionRan;
  std::optional<Failure> failure;  // set when outcome is Failed; names the command that ran
};

/// Parses the words of the command, called by the word `calledAs`, and runs its action with
/// what the parse gave; the command itself is only read.
Execution executeCommand(const CommandNode& command, std::string calledAs,
                         const std::vector<std::string>& words);

/// The names of required flags not given, sorted, or none. "required flag(s) \"%s\" not set".
Error checkRequiredFlags(const FlagValues& flags);

/// Applies the command's validator of positional arguments.
Error validateArgs(const CommandNode& command, const std::vector<std::string>& positional);

}  // namespace cli
