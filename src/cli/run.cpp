#include "cli/run.h"

#include "cli/completion/completion.h"
#include "cli/execute.h"
#include "cli/help.h"
#include "cli/help_command.h"
#include "cli/resolve.h"
#include "platform/console.h"
#include "platform/launch_check.h"

namespace cli {

std::optional<Failure> run(CommandNode& root, const std::vector<std::string>& words) {
  // A double-clicked console program opens a window that closes when it ends: the notice is all
  // the run does, whatever the arguments.
  if (platform::startedFromExplorer()) {
    return Failure{Failure::Kind::LaunchNotice,
                   "This is a command line tool.\n\n"
                   "You need to open cmd.exe and run it from there.\n"};
  }

  addHelpCommand(root);
  addCompletionRequestCommand(root, words);
  addCompletionCommand(root);

  Resolution resolution = resolve(root, words);
  if (resolution.error) {
    return Failure{Failure::Kind::UnknownCommand, *resolution.error, resolution.command};
  }

  CommandNode& command = *resolution.command;
  Execution execution = executeCommand(command, resolution.remaining);
  switch (execution.outcome) {
    case Outcome::HelpRequested:
      platform::writeStdout(helpText(command));
      return std::nullopt;
    case Outcome::Failed:
      return execution.failure;
    case Outcome::ActionRan:
      break;
  }
  return std::nullopt;
}

}  // namespace cli
