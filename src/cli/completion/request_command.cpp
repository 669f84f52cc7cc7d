// The hidden command that the completion scripts run at every Tab press:
//   hov __complete instance register --co
// answers one candidate per line, then ":<directive>".
#include <algorithm>
#include <string>
#include <vector>

#include "cli/completion/answer.h"
#include "cli/completion/candidates.h"
#include "cli/completion/completion.h"
#include "cli/completion/debug_log.h"
#include "cli/completion/directive.h"
#include "cli/completion/request_command.h"
#include "cli/resolve.h"
#include "platform/console.h"
#include "platform/environment.h"

namespace cli {

namespace {


// An answered request is a success, also when the answer reports an error: the scripts read the
// directive, and the error text goes to the debug trace.
std::optional<Failure> answerRequest(CommandNode& request, const std::vector<std::string>& words) {
  // Read before computing: resolving the typed words sets called-as words again.
  const bool withoutDescriptions = request.calledAs == kRequestNameNoDescriptions;
  CommandNode& root = request.root();

  CandidateResult result = computeCandidates(root, words);
  if (result.error) logCompletionError(*result.error);

  AnswerOptions options =
      answerOptions(root.name(), withoutDescriptions, platform::processEnvironment());
  platform::writeStdout(formatAnswer(result.completions, options));
  platform::writeStderr("Completion ended with directive: " +
                        directiveName(result.completions.directive) + "\n");
  return std::nullopt;
}

CommandNode& requestCommand() {
  static CommandNode node = [] {
    CommandNode command;
    command.use = std::string(kRequestName) + " [command-line]";
    command.aliases = {std::string(kRequestNameNoDescriptions)};
    command.shortDescription = "Request shell completion choices for the specified command-line";
    command.longDescription =
        std::string(kRequestName) +
        " is a special command that is used by the shell completion logic\n"
        "to request completion choices for the specified command-line.";
    command.hidden = true;
    command.flagParsingDisabled = true;
    command.flagsOffUseLine = true;
    command.validator = {ArgsValidator::Kind::MinimumArgs, 1};
    command.action = answerRequest;
    return command;
  }();
  return node;
}

}  // namespace

bool servesCompletionRequest(const CommandNode& root) {
  const CommandNode* request = &requestCommand();
  return std::find(root.children.begin(), root.children.end(), request) != root.children.end();
}

void addCompletionRequestCommand(CommandNode& root, const std::vector<std::string>& words) {
  // Resolution selects a command only by a word equal to its name or an alias. Without such a
  // word the request command could never be chosen, so an ordinary run skips the work.
  bool mentioned = false;
  for (const std::string& word : words) {
    if (word == kRequestName || word == kRequestNameNoDescriptions) mentioned = true;
  }
  if (!mentioned) return;

  CommandNode& request = requestCommand();
  addChild(root, request);
  Resolution resolution = resolve(root, words);
  if (resolution.error || resolution.command != &request) removeChild(root, request);
}

}  // namespace cli
