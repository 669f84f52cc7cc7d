// The hidden command that the completion scripts run at every Tab press:
//   hov __complete instance register --co
// answers one candidate per line, then ":<directive>".
#include <cstddef>
#include <string>
#include <vector>

#include "cli/completion/answer.h"
#include "cli/completion/candidates.h"
#include "cli/completion/completion.h"
#include "cli/completion/debug_log.h"
#include "cli/completion/directive.h"
#include "cli/completion/request_command.h"
#include "cli/invocation.h"
#include "cli/resolve.h"
#include "platform/console.h"
#include "platform/environment.h"

namespace cli {

namespace {

// An answered request is a success, also when the answer reports an error: the scripts read the
// directive, and the error text goes to the debug trace.
std::optional<Failure> answerRequest(const Invocation& request) {
  const bool withoutDescriptions = request.calledAs == kRequestNameNoDescriptions;
  const CommandNode& root = request.command.root();

  CandidateResult result = computeCandidates(root, request.positional);
  if (result.error) logCompletionError(*result.error);

  AnswerOptions options =
      answerOptions(root.name(), withoutDescriptions, platform::processEnvironment());
  platform::writeStdout(formatAnswer(result.completions, options));
  platform::writeStderr(
      "Completion ended with directive: " + directiveName(result.completions.directive) + "\n");
  return std::nullopt;
}

CommandNode requestCommand() {
  CommandNode command;
  command.use = std::string(kRequestName) + " [command-line]";
  command.aliases = {std::string(kRequestNameNoDescriptions)};
  command.shortDescription = "Request shell completion choices for the specified command-line";
  command.longDescription = std::string(kRequestName) +
                            " is a special command that is used by the shell completion logic\n"
                            "to request completion choices for the specified command-line.";
  command.hidden = true;
  command.flagParsingDisabled = true;
  command.flagsOffUseLine = true;
  command.validator = {ArgsValidator::Kind::MinimumArgs, 1};
  command.action = answerRequest;
  return command;
}

}  // namespace

void addCompletionRequestCommand(CommandTree& tree) {
  CommandNode& request = tree.keep(requestCommand);
  request.parent = &tree.root();
  tree.completionRequest = &request;
}

std::optional<Resolution> resolveCompletionRequest(const CommandTree& tree,
                                                   const std::vector<std::string>& words) {
  const CommandNode* request = tree.completionRequest;
  if (request == nullptr) return std::nullopt;
  const CommandNode& root = tree.root();
  const std::optional<std::size_t> at = firstCommandWord(root, words);
  if (!at || (words[*at] != kRequestName && words[*at] != kRequestNameNoDescriptions)) {
    return std::nullopt;
  }
  // As resolution would have it: the request command has no subcommands, so every other word
  // is one of its arguments.
  Resolution resolution;
  resolution.calledAs = {std::string(root.name()), words[*at]};
  resolution.command = request;
  resolution.remaining = words;
  resolution.remaining.erase(resolution.remaining.begin() + static_cast<std::ptrdiff_t>(*at));
  return resolution;
}

}  // namespace cli
