/*
 * Runs one resolved command through fixed steps, the first decisive one ending the run: parse,
 * help request, missing action, positional arguments, required flags, action. The steps share one
 * Invocation, which the parse fills and the action receives. Errors come back as values; nothing
 * is printed here.
 */
#include "cli/execute.h"

#include <algorithm>

#include "cli/invocation.h"
#include "cli/parse.h"
#include "cli/report.h"

namespace cli {

Error validateArgs(const CommandNode& command, const std::vector<std::string>& positional) {
  switch (command.validator.kind) {
    case ArgsValidator::Kind::None: return std::nullopt;
    case ArgsValidator::Kind::NoArgs:
      if (positional.empty()) return std::nullopt;
      // Only the first extra word is named, however many there are.
      return unknownCommandText(command.path(), positional.front());
    case ArgsValidator::Kind::MinimumArgs:
      if (positional.size() >= static_cast<std::size_t>(command.validator.minimum))
        return std::nullopt;
      return "requires at least " + std::to_string(command.validator.minimum) +
             " arg(s), only received " + std::to_string(positional.size());
  }
  // Reached only if `kind` holds a value outside the enumerators; such a validator accepts
  // everything.
  return std::nullopt;
}

Error checkRequiredFlags(const FlagValues& flags) {
  std::vector<std::string> missing;
  // `changed` decides, not the value, so "--copies=0" counts as given.
  for (const FlagValue& flag : flags.all())
    if (flag.definition.required && !flag.changed) missing.push_back(flag.definition.name);
  if (missing.empty()) return std::nullopt;
  std::sort(missing.begin(), missing.end());
  std::string names;
  // The separator closes one quote and opens the next; the outer pair is added below. copies and
  // freq become "copies", "freq".
  for (const std::string& name : missing) names += (names.empty() ? "" : "\", \"") + name;
  return "required flag(s) \"" + names + "\" not set";
}

Execution executeCommand(const CommandNode& command, std::string calledAs,
                         const std::vector<std::string>& words) {
  // Stamps the command that ran on every failure, replacing whatever command the failure carried.
  const auto failed = [&command](Failure failure) {
    failure.command = &command;
    return Execution{Outcome::Failed, std::move(failure)};
  };

  // The command runs with its help flag; a command that takes its words unparsed gets its
  // flags at their defaults and every word as an argument.
  Invocation invocation{command, std::move(calledAs), FlagValues(command, HelpFlag::With), words};
  if (!command.flagParsingDisabled) {
    ParseResult parsed = parseFlags(command, words);
    if (parsed.error) return failed(usageError(*parsed.error));
    invocation.flags = std::move(parsed.flags);
    invocation.positional = std::move(parsed.positional);
  }

  // A help request wins over everything but a parse error.
  const FlagValue* help = invocation.flags.find("help");
  // The kind is tested first because `boolean` is meant for Bool flags; a "help" flag of another
  // kind asks for no help.
  if (help && help->definition.kind == FlagKind::Bool && help->boolean) {
    return {Outcome::HelpRequested, {}};
  }
  // Must come before the action is called, and before validation, so that extra words after a
  // command group still show its help.
  if (!command.runnable()) return {Outcome::HelpRequested, {}};

  if (Error error = validateArgs(command, invocation.positional)) {
    return failed(usageError(*error));
  }
  // Without parsing no flag is ever marked as changed, so a required one would always be reported
  // missing.
  if (!command.flagParsingDisabled) {
    if (Error error = checkRequiredFlags(invocation.flags)) return failed(usageError(*error));
  }
  // An empty result means success.
  if (std::optional<Failure> failure = command.action(invocation)) {
    return failed(std::move(*failure));
  }
  return {Outcome::ActionRan, {}};
}

}  // namespace cli
