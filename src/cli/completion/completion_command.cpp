// `hov completion <shell>`, one subcommand per shell of the table (shells.h): writes the script
// that makes the shell complete hov command lines.
#include <string>
#include <vector>

#include "cli/completion/completion.h"
#include "cli/completion/directive.h"
#include "cli/completion/help_completion.h"
#include "cli/completion/script_writer.h"
#include "cli/completion/shell_help.h"
#include "cli/completion/shells.h"
#include "cli/help_command.h"
#include "cli/invocation.h"
#include "platform/console.h"

namespace cli {

namespace {

constexpr std::string_view kCompletionName = "completion";

// The completion commands take no arguments, so nothing is proposed and no file names either.
Completions noArguments(const CommandNode&, const std::vector<std::string>&, std::string_view) {
  Completions completions;
  completions.directive = kDirectiveNoFileComp;
  return completions;
}

// The script is built only here, when it is asked for, and written in one piece.
std::optional<Failure> writeScript(const Invocation& invocation) {
  const CommandNode& shellCommand = invocation.command;
  const FlagRead<bool> noDescriptions = getBool(invocation.flags, "no-descriptions");
  if (std::optional<Failure> fault = firstFault(noDescriptions)) return fault;
  std::string script =
      completionScript(shellCommand.name(), shellCommand.root().name(), !noDescriptions.value);
  if (!platform::writeStdout(script)) {
    return usageError("unable to write the " + std::string(shellCommand.name()) +
                      " completion script to standard output");
  }
  return std::nullopt;
}

// Whether the root already has a command that answers to "completion".
bool hasCompletionCommand(const CommandNode& root) {
  for (const CommandNode* child : root.children) {
    if (child->name() == kCompletionName) return true;
    for (const std::string& alias : child->aliases) {
      if (alias == kCompletionName) return true;
    }
  }
  return false;
}

// The program offers completion only when it has commands of its own to complete, besides the
// layer's help and request commands.
bool hasOwnCommands(const CommandNode& root) {
  for (const CommandNode* child : root.children) {
    if (child->role != CommandRole::Help && !child->hidden) return true;
  }
  return false;
}

CommandNode completionCommand() {
  CommandNode completion;
  completion.use = kCompletionName;
  completion.shortDescription = "Generate the autocompletion script for the specified shell";
  // The texts name the program: the root, the completion command's parent.
  completion.writeLongDescription = [](const CommandNode& command) {
    return completionLongDescription(command.parent->name());
  };
  completion.validator = {ArgsValidator::Kind::NoArgs, 0};
  completion.argumentCompletion = noArguments;
  return completion;
}

CommandNode shellCommand(const Shell& row) {
  CommandNode shell;
  shell.use = row.name;
  shell.shortDescription = "Generate the autocompletion script for " + std::string(row.name);
  shell.writeLongDescription = [](const CommandNode& command) {
    return shellLongDescription(command.name(), command.parent->parent->name());
  };
  shell.validator = {ArgsValidator::Kind::NoArgs, 0};
  shell.argumentCompletion = noArguments;
  shell.action = writeScript;
  shell.flagsOffUseLine = !row.flagsInUseLine;
  defineFlag(shell, "no-descriptions", 0, FlagKind::Bool, "disable completion descriptions");
  return shell;
}

}  // namespace

void addCompletionCommand(CommandTree& tree) {
  CommandNode& root = tree.root();
  if (CommandNode* help = helpCommand(root)) help->argumentCompletion = completeHelpTopics;
  if (hasCompletionCommand(root) || !hasOwnCommands(root)) return;

  CommandNode& completion = tree.add(root, completionCommand);
  for (const Shell& row : shells()) {
    tree.add(completion, [&row] { return shellCommand(row); });
  }
}

}  // namespace cli
