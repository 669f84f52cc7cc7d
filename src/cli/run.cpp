/*
 * Takes the process words from the launch check through resolution to execution, and turns the
 * outcome into printed help, a returned failure or nothing. run gets the tree as const, so the
 * layer's commands must have been added beforehand to be reachable.
 */
#include "cli/run.h"

#include "cli/completion/completion.h"
#include "cli/execute.h"
#include "cli/help.h"
#include "cli/help_command.h"
#include "cli/resolve.h"
#include "platform/console.h"
#include "platform/launch_check.h"

namespace cli {

void addLayerCommands(CommandTree& tree) {
  addHelpCommand(tree);
  addCompletionRequestCommand(tree);
  addCompletionCommand(tree);
}

std::optional<Failure> run(const CommandTree& tree, const std::vector<std::string>& words) {
  // A double-clicked console program opens a window that closes when it ends: the notice is all
  // the run does, whatever the arguments.
  if (platform::startedFromExplorer()) {
    return Failure{Failure::Kind::LaunchNotice,
                   "This is a command line tool.\n\n"
                   "You need to open cmd.exe and run it from there.\n"};
  }

  std::optional<Resolution> request = resolveCompletionRequest(tree, words);
  Resolution resolution = request ? std::move(*request) : resolve(tree.root(), words);
  // On a refusal the command is the root, so without this return the root would be executed with
  // the refused words.
  if (resolution.failed()) return unknownCommand(*resolution.command, *resolution.unmatched);

  const CommandNode& command = *resolution.command;
  // The last calledAs word is the one typed for this command, possibly an alias. It can be moved
  // out because calledAs isn't read again.
  Execution execution =
      executeCommand(command, std::move(resolution.calledAs.back()), resolution.remaining);
  switch (execution.outcome) {
    case Outcome::HelpRequested:
      platform::writeStdout(helpText(command, HelpFlag::With));
      return std::nullopt;
    case Outcome::Failed: return execution.failure;
    case Outcome::ActionRan: break;
  }
  return std::nullopt;
}

}  // namespace cli
