#include "cli/help_command.h"

#include "cli/help.h"
#include "text/quote.h"
#include "cli/resolve.h"
#include "platform/console.h"

namespace cli {

namespace {

CommandNode*& helpCommandSlot() {
  static CommandNode* help = nullptr;
  return help;
}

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
  CommandNode* help = helpCommandSlot();
  return help && help->parent == &root ? help : nullptr;
}

void addHelpCommand(CommandNode& root) {
  if (root.children.empty()) return;
  CommandNode*& slot = helpCommandSlot();
  if (!slot) {
    static CommandNode help;
    help.use = "help [command]";
    help.shortDescription = "Help about any command";
    help.longDescription = "Help provides help for any command in the application.\nSimply type " +
                           std::string(root.name()) + " help [path to command] for full details.";
    help.action = showHelpFor;
    slot = &help;
  }
  removeChild(root, *slot);
  addChild(root, *slot);
}

}  // namespace cli
