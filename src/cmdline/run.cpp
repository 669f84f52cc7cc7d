/*
 * Completes the tree with the layer's own commands, resolves the words and executes the command
 * reached. Errors are printed here and also returned, so the caller still learns that the run
 * failed.
 */
#include "cmdline/run.h"

#include "cmdline/completion/completion.h"
#include "cmdline/execute.h"
#include "cmdline/help.h"
#include "cmdline/help_command.h"
#include "cmdline/report.h"
#include "cmdline/resolve.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/launch_check.h"

namespace cmdline {

Error run(CommandNode& root, const std::vector<std::string>& words) {
  if (platform::startedFromExplorer()) {
    platform::writeStderr("This is a command line tool.\n\nYou need to open cmd.exe and run it from there.\n");
    // Leaves time to read the notice before the process ends and its window closes.
    platform::sleepSeconds(5);
    platform::exitNow(1);
  }

  // These additions must precede resolve, which can only reach commands already in the tree. Help
  // comes first because it depends on the root having subcommands.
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

}  // namespace cmdline
