#include "cli/help_command.h"

#include "cli/help.h"
#include "text/quote.h"
#include "cli/resolve.h"
#include "platform/console.h"

namespace cli {

namespace {

// "[`foo` `bar`]"
std::string topicList(const std::vector<std::string>& words) {
  std::string list = "[";
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) list += " ";
    list += text::quoteTopicWord(words[i]);
  }
  return list + "]";
}

// Shows the help of the command the words name, or reports an unknown topic; neither is an
// error of the run.
std::optional<Failure> showHelpFor(CommandNode& help, const std::vector<std::string>& words) {
  CommandNode& root = help.root();
  Resolution found = resolve(root, words);
  if (found.error) {
    platform::writeStderr("Unknown help topic " + topicList(words) + "\n");
    platform::writeStderr(usageBlock(root));
    return std::nullopt;
  }
  ensureHelpFlag(*found.command);
  platform::writeStdout(helpText(*found.command));
  return std::nullopt;
}

}  // namespace

CommandNode* helpCommand(CommandNode& root) {
  // Known by its action: a command of the program may be called "help" too.
  using Routine = std::optional<Failure> (*)(CommandNode&, const std::vector<std::string>&);
  for (CommandNode* child : root.children) {
    const Routine* routine = child->action.target<Routine>();
    if (routine && *routine == &showHelpFor) return child;
  }
  return nullptr;
}

void addHelpCommand(CommandTree& tree) {
  CommandNode& root = tree.root();
  if (root.children.empty()) return;
  tree.add(root, [&root] {
    CommandNode help;
    help.use = "help [command]";
    help.shortDescription = "Help about any command";
    help.longDescription = "Help provides help for any command in the application.\nSimply type " +
                           std::string(root.name()) + " help [path to command] for full details.";
    help.action = showHelpFor;
    return help;
  });
}

}  // namespace cli
