/*
 * Completes the topic of the help command by resolving the finished words from the root and
 * offering the subcommands found there.
 */
#include "cmdline/completion/help_completion.h"

#include "cmdline/completion/candidates.h"
#include "cmdline/completion/directive.h"
#include "cmdline/resolve.h"

namespace cmdline {

Completions completeHelpTopics(CommandNode& help, const std::vector<std::string>& args,
                               std::string_view toComplete) {
  Completions completions;
  completions.directive = kDirectiveNoFileComp;
  Resolution topic = resolve(help.root(), args);
  // An unresolved topic gives no candidates, but still carries the directive set above.
  if (topic.error) return completions;
  appendSubcommandCandidates(*topic.command, toComplete, completions.candidates);
  return completions;
}

}  // namespace cmdline
