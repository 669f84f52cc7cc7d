/*
 * Offers the subcommands of the command that the earlier words resolve to, starting from the root
 * instead of from `help`. The directive is set before resolution, so the early return carries it
 * too.
 */
#include "cli/completion/help_completion.h"

#include "cli/completion/candidates.h"
#include "cli/completion/directive.h"
#include "cli/resolve.h"

namespace cli {

Completions completeHelpTopics(const CommandNode& help, const std::vector<std::string>& args,
                               std::string_view toComplete) {
  Completions completions;
  completions.directive = kDirectiveNoFileComp;
  Resolution topic = resolve(help.root(), args);
  if (topic.failed()) return completions;
  appendSubcommandCandidates(*topic.command, toComplete, completions.candidates);
  return completions;
}

}  // namespace cli
