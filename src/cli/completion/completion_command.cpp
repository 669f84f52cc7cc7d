// `hov completion bash|zsh|fish|powershell`: writes the script that makes a shell complete hov
// command lines.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "cli/completion/completion.h"
#include "cli/completion/directive.h"
#include "cli/completion/help_completion.h"
#include "cli/completion/request_command.h"
#include "cli/completion/script_writer.h"
#include "cli/completion/shell_help.h"
#include "cli/help_command.h"
#include "platform/console.h"

namespace cli {

namespace {

constexpr std::string_view kCompletionName = "completion";
constexpr std::array<std::string_view, 4> kShells = {"bash", "zsh", "fish", "powershell"};

// The completion commands take no arguments, so nothing is proposed and no file names either.
Completions noArguments(CommandNode&, const std::vector<std::string>&, std::string_view) {
  Completions completions;
  completions.directive = kDirectiveNoFileComp;
  return completions;
}

// The script is built only here, when it is asked for, and written in one piece.
std::optional<Failure> writeScript(CommandNode& shellCommand, const std::vector<std::string>&) {
  const FlagRead<bool> noDescriptions = getBool(shellCommand, "no-descriptions");
  if (std::optional<Failure> fault = firstFault(noDescriptions)) return fault;
  std::string script =
      completionScript(shellCommand.name(), shellCommand.root().name(), !noDescriptions.value);
  if (!platform::writeStdout(script)) {
    return usageError("unable to write the " + std::string(shellCommand.name()) +
                      " completion script to standard output");
  }
  return std::nullopt;
}

struct CompletionCommands {
  CommandNode completion;
  std::array<CommandNode, kShells.size()> shells;
};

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
bool hasOwnCommands(CommandNode& root) {
  const CommandNode* help = helpCommand(root);
  for (const CommandNode* child : root.children) {
    if (child != help && !child->hidden) return true;
  }
  return false;
}

// The commands are made once, in place (children point at their parent); their long
// descriptions depend on the program and are filled in when they are added.
CompletionCommands& completionCommands() {
  static CompletionCommands commands;
  static bool made = false;
  if (made) return commands;
  made = true;

  CommandNode& completion = commands.completion;
  completion.use = kCompletionName;
  completion.shortDescription = "Generate the autocompletion script for the specified shell";
  completion.validator = {ArgsValidator::Kind::NoArgs, 0};
  completion.argumentCompletion = noArguments;
  for (std::size_t i = 0; i < kShells.size(); ++i) {
    CommandNode& shell = commands.shells[i];
    shell.use = kShells[i];
    shell.shortDescription = "Generate the autocompletion script for " + std::string(kShells[i]);
    shell.validator = {ArgsValidator::Kind::NoArgs, 0};
    shell.argumentCompletion = noArguments;
    shell.action = writeScript;
    shell.flagsOffUseLine = kShells[i] == "bash";
    defineFlag(shell, "no-descriptions", 0, FlagKind::Bool, "disable completion descriptions");
    addChild(completion, shell);
  }
  return commands;
}

}  // namespace

void addCompletionCommand(CommandNode& root) {
  if (CommandNode* help = helpCommand(root)) help->argumentCompletion = completeHelpTopics;
  if (hasCompletionCommand(root) || !hasOwnCommands(root)) return;

  // A completion request never shows these commands' help, and every Tab press runs one: their
  // long descriptions are built only for the other runs.
  const bool servingRequest = servesCompletionRequest(root);
  const std::string program(root.name());

  CompletionCommands& commands = completionCommands();
  if (!servingRequest) {
    commands.completion.longDescription = completionLongDescription(program);
    for (std::size_t i = 0; i < kShells.size(); ++i) {
      commands.shells[i].longDescription = shellLongDescription(kShells[i], program);
    }
  }
  addChild(root, commands.completion);
}

}  // namespace cli
