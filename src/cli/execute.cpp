#include "cli/execute.h"

#include <algorithm>

#include "cli/help.h"
#include "cli/parse.h"
#include "text/quote.h"

namespace cli {

Error validateArgs(const CommandNode& command, const std::vector<std::string>& positional) {
  switch (command.validator.kind) {
    case ArgsValidator::Kind::None:
      return std::nullopt;
    case ArgsValidator::Kind::NoArgs:
      if (positional.empty()) return std::nullopt;
      return "unknown command " + text::quote(positional.front()) + " for " +
             text::quote(command.path());
    case ArgsValidator::Kind::MinimumArgs:
      if (positional.size() >= static_cast<std::size_t>(command.validator.minimum))
        return std::nullopt;
      return "requires at least " + std::to_string(command.validator.minimum) +
             " arg(s), only received " + std::to_string(positional.size());
  }
  return std::nullopt;
}

Error checkRequiredFlags(const CommandNode& command) {
  std::vector<std::string> missing;
  for (const FlagSpec& flag : command.flags)
    if (flag.required && !flag.changed) missing.push_back(flag.name);
  if (missing.empty()) return std::nullopt;
  std::sort(missing.begin(), missing.end());
  std::string names;
  for (const std::string& name : missing) names += (names.empty() ? "" : "\", \"") + name;
  return "required flag(s) \"" + names + "\" not set";
}

Execution executeCommand(CommandNode& command, const std::vector<std::string>& words) {
  const auto failed = [&command](Failure failure) {
    failure.command = &command;
    return Execution{Outcome::Failed, std::move(failure)};
  };

  ensureHelpFlag(command);
  std::vector<std::string> positional = words;
  if (!command.flagParsingDisabled) {
    ParseResult parsed = parseFlags(command, words);
    if (parsed.error) return failed(usageError(*parsed.error));
    positional = std::move(parsed.positional);
  }

  // A help request wins over everything but a parse error.
  const FlagSpec* help = command.findFlag("help");
  if (help && help->kind == FlagKind::Bool && help->boolean) return {Outcome::HelpRequested, {}};
  if (!command.runnable()) return {Outcome::HelpRequested, {}};

  if (Error error = validateArgs(command, positional)) return failed(usageError(*error));
  if (!command.flagParsingDisabled) {
    if (Error error = checkRequiredFlags(command)) return failed(usageError(*error));
  }
  if (std::optional<Failure> failure = command.action(command, positional)) {
    return failed(std::move(*failure));
  }
  return {Outcome::ActionRan, {}};
}

}  // namespace cli
