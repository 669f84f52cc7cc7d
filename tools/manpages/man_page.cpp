/*
 * Renders a command's records as a manual page by joining sections in a fixed order. Each optional
 * section is built by a function that returns an empty string when it has nothing to say, so its
 * heading disappears with it. pageName gives the one spelling used in the title, the NAME line and
 * the cross references. Texts from the records pass through escape or filledLines before they
 * enter the page.
 */
#include "man_page.h"

#include <algorithm>
#include <cctype>

#include "cli/help.h"
#include "description.h"
#include "page_notes.h"
#include "roff.h"

namespace manpages {

namespace {

// Lists a command before its children. A hidden command returns before they are visited, so its
// whole subtree gets no page.
void collect(cli::CommandNode& command, std::vector<cli::CommandNode*>& into) {
  if (command.hidden) return;
  into.push_back(&command);
  for (cli::CommandNode* child : cli::sortedChildren(command)) collect(*child, into);
}

std::string upper(std::string text) {
  // The inner cast is needed because toupper is undefined for negative char values.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The quotes make a macro take words with blanks between them as one argument.
std::string quoted(const std::string& argument) { return "\"" + escape(argument) + "\""; }

std::string name(cli::CommandNode& command, const PageHeading& heading) {
  // The heading's summary is used for whichever command has no short description, not for the root
  // by name.
  const std::string& summary =
      command.shortDescription.empty() ? heading.summary : command.shortDescription;
  return ".SH NAME\n" + filledLines(pageName(command) + " - " + summary);
}

// Each usage line with the command path in bold and the rest in roman.
std::string synopsis(cli::CommandNode& command) {
  std::string out = ".SH SYNOPSIS\n";
  const std::string path = command.path();
  bool first = true;
  for (const std::string& line : cli::usageLines(command, cli::HelpFlag::With)) {
    // Without the break, filling would run the usage lines together.
    if (!first) out += ".br\n";
    first = false;
    // The path is cut off only at the very start: "hov instance register [flags]" leaves "[flags]"
    // once the blank is gone. A line that starts otherwise is kept whole after the bold path.
    std::string rest = line.rfind(path, 0) == 0 ? line.substr(path.size()) : line;
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    out += ".B " + quoted(path) + "\n";
    if (!rest.empty()) out += filledLines(rest);
  }
  return out;
}

std::string description(cli::CommandNode& command) {
  const std::string text = command.description();
  if (text.empty()) return {};
  return ".SH DESCRIPTION\n" + descriptionRoff(text);
}

// As in the help listing: by long name, each with its shorthand, value kind and default; the
// help flag among them, as the command has it when it runs.
std::string options(const cli::CommandNode& command) {
  const std::vector<cli::FlagSpec> flags = cli::knownFlags(command, cli::HelpFlag::With);
  if (flags.empty()) return {};
  // Pointers into flags, which must therefore outlive this list and stay unchanged.
  std::vector<const cli::FlagSpec*> ordered;
  for (const cli::FlagSpec& flag : flags) ordered.push_back(&flag);
  std::sort(ordered.begin(), ordered.end(),
            [](const auto* a, const auto* b) { return a->name < b->name; });

  std::string out = ".SH OPTIONS\n";
  for (const cli::FlagSpec* flag : ordered) {
    const cli::FlagDescription described = cli::describeFlag(*flag);
    out += ".TP\n";
    // A zero character means the flag has no shorthand.
    if (described.shorthand)
      out += "\\fB\\-" + escape(std::string(1, described.shorthand)) + "\\fR, ";
    out += "\\fB\\-\\-" + escape(described.name) + "\\fR";
    if (!described.typeWord.empty()) out += " \\fI" + escape(described.typeWord) + "\\fR";
    out += escape(described.optionalValue) + "\n";
    // Line feeds in the help are kept as breaks: "a\nb" becomes "a", ".br", "b". The last piece
    // gets no break, as the next macro ends it.
    std::string help = described.help + described.defaultSuffix;
    std::size_t start = 0;
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
      out += filledLines(std::string_view(help).substr(start, end - start)) + ".br\n";
    out += filledLines(std::string_view(help).substr(start));
  }
  return out;
}

// The heading goes in unescaped, so it must be plain text to roff; terms and texts are escaped
// here.
std::string entries(const std::string& heading, const std::vector<Entry>& list) {
  if (list.empty()) return {};
  std::string out = ".SH " + heading + "\n";
  for (const Entry& entry : list) {
    out += ".TP\n.B " + quoted(entry.term) + "\n" + filledLines(entry.text);
  }
  return out;
}

// The parent and the documented subcommands.
std::string seeAlso(cli::CommandNode& command) {
  std::vector<std::string> pages;
  if (command.parent) pages.push_back(pageName(*command.parent));
  for (cli::CommandNode* child : cli::sortedChildren(command)) {
    // Hidden children have no page to refer to. The parent needs no such test: a command is
    // collected only when its parent was.
    if (!child->hidden) pages.push_back(pageName(*child));
  }
  if (pages.empty()) return {};
  std::string out = ".SH SEE ALSO\n";
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // .BR alternates bold and roman and joins its arguments without a blank, so the comma must be
    // attached to "(1)".
    out += ".BR " + escape(pages[i]) + " (1)" + (i + 1 < pages.size() ? ",\n" : "\n");
  }
  return out;
}

}  // namespace

std::vector<cli::CommandNode*> documentedCommands(cli::CommandNode& root) {
  std::vector<cli::CommandNode*> commands;
  collect(root, commands);
  return commands;
}

std::string pageName(const cli::CommandNode& command) {
  std::string path = command.path();
  std::replace(path.begin(), path.end(), ' ', '-');
  return path;
}

// The name is put in upper case before it is escaped; the other way round an escape such as "\e"
// would turn into "\E". The .TH line must stay first, as it sets up the page for the macros after
// it.
std::string manPage(cli::CommandNode& command, const PageHeading& heading) {
  // The date stays as written: mandoc reads it only in its plain YYYY-MM-DD form.
  std::string page = ".TH " + quoted(upper(pageName(command))) + " 1 \"" + heading.date + "\"" +
                     " " + quoted(heading.source) + " \"User Commands\"\n";
  page += name(command, heading);
  page += synopsis(command);
  page += description(command);
  page += options(command);
  page += entries("ENVIRONMENT", environmentOf(command));
  page += entries("EXIT STATUS", exitStatusesOf(command));
  page += seeAlso(command);
  return page;
}

}  // namespace manpages
