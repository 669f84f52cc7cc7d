#include "cli/run.h"

#include "cli/completion/completion.h"
#include "cli/execute.h"
#include "cli/help.h"
#include "cli/help_command.h"
#include "cli/report.h"
#include "cli/resolve.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/launch_check.h"

namespace cli {

Error run(CommandNode& root, const std::vector<std::string>& words) {
  if (platform::startedFromExplorer()) {
    platform::writeStderr("This is a command line tool.\n\nYou need to open cmd.exe and run it from there.\n");
    platform::sleepSeconds(5);
    platform::exitNow(1);
  }

  addHelpCommand(root);
  addCompletionRequestCommand(root, words);
  addCompletionCommand(root);

  Resolution resolution = resolve(root, words);
  if (resolution.error) {
    reportResolutionError(*resolution.command, *resolution.error);
    return resolution.error;
  }

  CommandNode& command = *resolution.command;
  Execution execution = executeCommand(command, resolution.remaining);
  switch (execution.outcome) {
    case Outcome::HelpRequested:
      platform::writeStdout(helpText(command));
      return std::nullopt;
    case Outcome::Failed:
      reportExecutionError(command, *execution.error);
      return execution.error;
    case Outcome::ActionRan:
      break;
  }
  return std::nullopt;
}

}  // namespace cli
