/*
 * Turns command records into the text a user sees, building strings and writing nothing out.
 * helpText puts the description before usageBlock, which joins the use lines, aliases, subcommands
 * and flags; flagListing lays out the flags from the parts describeFlag cuts. Which flags count
 * depends on the HelpFlag passed down to knownFlags, so the use line and the "Flags:" section must
 * be given the same one to agree. Availability is worked out from the tree at each call.
 */
#include "cli/help.h"

#include <algorithm>

#include "text/quote.h"
#include "text/unicode.h"

namespace cli {

namespace {

// Names shorter than this are padded, and one more space follows: "help" gets 7 spaces of padding,
// so its description starts 12 characters after the name does.
constexpr std::size_t kMinimumNameColumn = 11;

// Calls isAvailable, which calls back here for a command that is not runnable; the recursion ends
// because the children form a tree.
bool hasAvailableChild(const CommandNode& command) {
  return std::any_of(command.children.begin(), command.children.end(),
                     [](const CommandNode* child) { return isAvailable(*child); });
}

struct ListedFlag {
  std::string left;  // "  -C, --controller ip"
  std::string help;  // the help text with a back-quoted type word unquoted
  std::string defaultSuffix;
};

ListedFlag listed(const FlagSpec& flag) {
  FlagDescription description = describeFlag(flag);
  ListedFlag line;
  // Six characters come before the dashes of the long name in both forms, so long names line up
  // with or without a shorthand.
  line.left = description.shorthand
                  ? std::string("  -") + description.shorthand + ", --" + description.name
                  : "      --" + description.name;
  if (!description.typeWord.empty()) line.left += " " + description.typeWord;
  line.left += description.optionalValue;
  line.help = std::move(description.help);
  line.defaultSuffix = std::move(description.defaultSuffix);
  return line;
}

}  // namespace

// The type word is the first back-quoted word of the help text, or the kind's own word.
FlagDescription describeFlag(const FlagSpec& flag) {
  FlagDescription described;
  described.shorthand = flag.shorthand;
  described.name = flag.name;
  described.help = flag.help;
  std::size_t open = flag.help.find('`');
  // The second search is skipped when there is no first quote, as npos + 1 would wrap to 0. A
  // single unpaired quote leaves close at npos, and the help text is then kept as it is.
  std::size_t close = open == std::string::npos ? open : flag.help.find('`', open + 1);
  if (close != std::string::npos) {
    // For "write to `file`" open is 9 and close is 14, so the word is the 4 characters from 10,
    // and the help becomes "write to file".
    described.typeWord = flag.help.substr(open + 1, close - open - 1);
    described.help = flag.help.substr(0, open) + described.typeWord + flag.help.substr(close + 1);
  } else if (flag.kind != FlagKind::Bool) {
    described.typeWord = std::string(kindWord(flag.kind));
  }

  // For a Bool "true" and for a Count "+1" are the ordinary meaning of the bare flag and are not
  // shown; a Count with "2" shows "[=2]".
  if (flag.noOptDefault) {
    const std::string& value = *flag.noOptDefault;
    switch (flag.kind) {
      case FlagKind::Bool:
        if (value != "true") described.optionalValue = "[=" + value + "]";
        break;
      case FlagKind::Count:
        if (value != "+1") described.optionalValue = "[=" + value + "]";
        break;
      case FlagKind::String: described.optionalValue = "[=\"" + value + "\"]"; break;
      case FlagKind::Ip: described.optionalValue = "[=" + value + "]"; break;
    }
  }

  if (flag.defaultText != zeroText(flag.kind)) {
    std::string shown =
        flag.kind == FlagKind::String ? text::quote(flag.defaultText) : flag.defaultText;
    described.defaultSuffix = " (default " + shown + ")";
  }
  return described;
}

bool isAvailable(const CommandNode& command) {
  if (command.hidden) return false;
  if (command.role == CommandRole::Help) return false;
  return command.runnable() || hasAvailableChild(command);
}

const std::vector<CommandNode*>& sortedChildren(const CommandNode& command) {
  return command.childrenByName;
}

std::string flagListing(const std::vector<FlagSpec>& flags) {
  std::vector<const FlagSpec*> ordered;
  for (const FlagSpec& flag : flags) ordered.push_back(&flag);
  // Sorts pointers, so the caller's list keeps its order and no definition is copied.
  std::sort(ordered.begin(), ordered.end(),
            [](const FlagSpec* a, const FlagSpec* b) { return a->name < b->name; });

  std::vector<ListedFlag> lines;
  std::size_t longest = 0;
  for (const FlagSpec* flag : ordered) {
    lines.push_back(listed(*flag));
    longest = std::max(longest, lines.back().left.size());
  }

  // Later lines of a help text start under its first line: with "  -o, --out file" as the longest
  // left part, 16 characters, they are indented by 19.
  const std::string continuation = "\n" + std::string(longest + 3, ' ');
  std::string listing;
  for (const ListedFlag& line : lines) {
    listing += line.left;
    listing.append(longest - line.left.size() + 3, ' ');
    for (char c : line.help) {
      if (c == '\n') listing += continuation;
      else listing += c;
    }
    listing += line.defaultSuffix;
    listing += '\n';
  }
  return listing;
}

std::vector<std::string> usageLines(const CommandNode& command, HelpFlag help) {
  std::vector<std::string> lines;
  if (command.runnable()) {
    std::string line;
    if (command.parent) line += command.parent->path() + " ";
    line += command.use;
    if (!knownFlags(command, help).empty() && !command.flagsOffUseLine &&
        command.use.find("[flags]") == std::string::npos)
      line += " [flags]";
    lines.push_back(std::move(line));
  }
  if (hasAvailableChild(command)) lines.push_back(command.path() + " [command]");
  return lines;
}

std::string usageBlock(const CommandNode& command, HelpFlag help) {
  // A help command alone does not make this true, since isAvailable refuses its role; the loop
  // below lists it only beside an available sibling.
  const bool listsCommands = hasAvailableChild(command);
  const std::vector<FlagSpec> flags = knownFlags(command, help);
  std::string usage = "Usage:";
  for (const std::string& line : usageLines(command, help)) usage += "\n  " + line;
  if (!command.aliases.empty()) {
    usage += "\n\nAliases:\n  " + std::string(command.name());
    for (const std::string& alias : command.aliases) usage += ", " + alias;
  }
  if (listsCommands) {
    usage += "\n\nAvailable Commands:";
    // Hidden commands widen the column too, although they are not listed.
    std::size_t width = kMinimumNameColumn;
    for (const CommandNode* child : command.children) width = std::max(width, child->name().size());
    for (const CommandNode* child : sortedChildren(command)) {
      if (!isAvailable(*child) && child->role != CommandRole::Help) continue;
      std::string name(child->name());
      if (name.size() < width) name.append(width - name.size(), ' ');
      usage += "\n  " + name + " " + child->shortDescription;
    }
  }
  // Trimming drops the listing's last line break, so that the parts that follow control the
  // spacing and the block ends with exactly one.
  if (!flags.empty())
    usage += "\n\nFlags:\n" + std::string(text::trimRightSpace(flagListing(flags)));
  if (listsCommands) {
    usage +=
        "\n\nUse \"" + command.path() + " [command] --help\" for more information about a command.";
  }
  usage += "\n";
  return usage;
}

std::string helpText(const CommandNode& command, HelpFlag help) {
  std::string text(text::trimRightSpace(command.description()));
  if (!text.empty()) text += "\n\n";
  // Counts children of whatever availability, so a group with only hidden ones still gets a usage
  // block.
  if (command.runnable() || !command.children.empty()) text += usageBlock(command, help);
  return text;
}

}  // namespace cli
