#include "cli/help_command.h"

#include "cli/help.h"
#include "cli/invocation.h"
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

// Shows the help of the command the words name, with its help flag, or reports an unknown
// topic with the usage of the root, which has no help flag then; neither is an error of the run.
std::optional<Failure> showHelpFor(const Invocation& help) {
  const CommandNode& root = help.command.root();
  const std::vector<std::string>& words = help.positional;
  Resolution found = resolve(root, words);
  if (found.failed()) {
    platform::writeStderr("Unknown help topic " + topicList(words) + "\n");
    platform::writeStderr(usageBlock(root, HelpFlag::Without));
    return std::nullopt;
  }
  platform::writeStdout(helpText(*found.command, HelpFlag::With));
  return std::nullopt;
}

}  // namespace

const CommandNode* helpCommand(const CommandNode& root) {
  for (const CommandNode* child : root.children) {
    if (child->role == CommandRole::Help) return child;
  }
  return nullptr;
}

CommandNode* helpCommand(CommandNode& root) {
  return const_cast<CommandNode*>(helpCommand(static_cast<const CommandNode&>(root)));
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
    help.role = CommandRole::Help;
    return help;
  });
}

}  // namespace cli
