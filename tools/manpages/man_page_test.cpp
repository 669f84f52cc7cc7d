/*
 * Renders pages from the program's real command tree and checks which commands get one, which
 * sections appear and what some of them hold. The tests share one tree and look commands up by
 * page name through documentedCommands. Because the tree is the real one, adding, hiding or
 * renaming a command changes the lists expected here.
 */
#include "man_page.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "commands/root.h"
#include "cli/help.h"

namespace manpages {
namespace {

// The program's tree, built once for the whole suite as a run builds it.
cli::CommandNode& tree() {
  // Built on the first call and kept until the program ends, so the node references handed to the
  // tests stay valid.
  static cli::CommandTree built = commands::commandTree();
  return built.root();
}

// Fixed values, so that the title line and the root's NAME line can be compared literally.
const PageHeading kHeading{"2026-01-02", "hov 9.9.9", "the summary"};

// An unknown name is recorded as a failure and the root is returned to keep the reference valid;
// the test goes on with the wrong page and may report more failures.
cli::CommandNode& command(const std::string& name) {
  for (cli::CommandNode* node : documentedCommands(tree())) {
    if (pageName(*node) == name) return *node;
  }
  ADD_FAILURE() << "no page " << name;
  return tree();
}

TEST(ManPage, OnePagePerCommandThatIsNotHidden) {
  std::vector<std::string> names;
  for (cli::CommandNode* node : documentedCommands(tree())) names.push_back(pageName(*node));
  // The order counts too: a command comes before its children, so the shells of completion stand
  // before help.
  const std::vector<std::string> expected = {"hov",
                                             "hov-completion",
                                             "hov-completion-bash",
                                             "hov-completion-fish",
                                             "hov-completion-powershell",
                                             "hov-completion-zsh",
                                             "hov-help",
                                             "hov-instance",
                                             "hov-instance-register"};
  EXPECT_EQ(names, expected);
}

TEST(ManPage, SectionsComeInTheirOrderWhereTheyApply) {
  struct Case {
    std::string page;
    std::vector<std::string> sections;
  };
  const std::vector<std::string> all = {"NAME",        "SYNOPSIS",    "DESCRIPTION", "OPTIONS",
                                        "ENVIRONMENT", "EXIT STATUS", "SEE ALSO"};
  std::vector<std::string> noEnvironment = all;
  // Index 4 is ENVIRONMENT; a section added before it moves this position.
  noEnvironment.erase(noEnvironment.begin() + 4);
  // The pages with all seven sections are those for which environmentOf returns variables.
  const Case cases[] = {
      {"hov-instance-register", all}, {"hov-completion-zsh", all},     {"hov-completion", all},
      {"hov", noEnvironment},         {"hov-instance", noEnvironment}, {"hov-help", noEnvironment},
  };
  for (const Case& c : cases) {
    std::string page = manPage(command(c.page), kHeading);
    std::vector<std::string> found;
    // Gathers the heading texts: 4 skips ".SH ", and the length stops before the line feed, so
    // ".SH NAME" yields "NAME".
    for (std::size_t at = page.find(".SH "); at != std::string::npos;
         at = page.find(".SH ", at + 1)) {
      std::size_t end = page.find('\n', at);
      found.push_back(page.substr(at + 4, end - at - 4));
    }
    EXPECT_EQ(found, c.sections) << c.page;
  }
}

// The texts come from the records that print help: every flag of the listing, with its type
// word, and the description.
TEST(ManPage, RegisterPageCarriesTheRecordsOfItsHelp) {
  cli::CommandNode& reg = command("hov-instance-register");
  const std::string page = manPage(reg, kHeading);
  // rfind from position 0 tests the start of the page. The hyphens of the title are expected in
  // escaped form.
  EXPECT_EQ(page.rfind(".TH \"HOV\\-INSTANCE\\-REGISTER\" 1 \"2026-01-02\" \"hov 9.9.9\"", 0), 0u);
  EXPECT_NE(page.find(".B \"hov instance register\"\n[flags]\n"), std::string::npos);
  // Covers the command's own flags. The expected item is built from raw texts, so it matches only
  // while each flag has a shorthand, no default or optional value is shown, names and help need no
  // escapes, and the help fits on one line. A flag outside these limits needs a different
  // expectation here.
  for (const cli::FlagSpec& flag : reg.flags) {
    cli::FlagDescription d = cli::describeFlag(flag);
    std::string item = std::string("\\fB\\-") + d.shorthand + "\\fR, \\fB\\-\\-" + d.name + "\\fR";
    if (!d.typeWord.empty()) item += " \\fI" + d.typeWord + "\\fR";
    EXPECT_NE(page.find(".TP\n" + item + "\n" + d.help + "\n"), std::string::npos) << page;
  }
  EXPECT_NE(page.find(".B \"NO_PROXY, no_proxy\""), std::string::npos);
  EXPECT_NE(page.find(".SH SEE ALSO\n.BR hov\\-instance (1)\n"), std::string::npos);
}

// The commas matter: an entry followed by one has another after it, so "(1)" with a plain line end
// shows that the parent is the only entry on the fish page.
TEST(ManPage, SeeAlsoNamesTheParentAndTheSubcommands) {
  EXPECT_NE(manPage(command("hov"), kHeading)
                .find(".SH SEE ALSO\n.BR hov\\-completion (1),\n.BR hov\\-help (1),\n"
                      ".BR hov\\-instance (1)\n"),
            std::string::npos);
  EXPECT_NE(manPage(command("hov-completion-fish"), kHeading)
                .find(".SH SEE ALSO\n.BR hov\\-completion (1)\n"),
            std::string::npos);
}

TEST(ManPage, TheRootTakesTheGivenSummaryAndTheCompletionPagesTheirVariables) {
  EXPECT_NE(manPage(command("hov"), kHeading).find(".SH NAME\nhov \\- the summary\n"),
            std::string::npos);
  const std::string page = manPage(command("hov-completion-bash"), kHeading);
  // Looks for the names alone, in whatever order. Those with HOV_ come from the root's name, those
  // with CMDLINE_ from the prefix of the command-line layer.
  for (const char* variable :
       {"HOV_COMPLETION_DESCRIPTIONS", "HOV_ACTIVE_HELP", "CMDLINE_COMPLETION_DESCRIPTIONS",
        "CMDLINE_ACTIVE_HELP", "BASH_COMP_DEBUG_FILE"})
    EXPECT_NE(page.find(std::string(".B \"") + variable + "\""), std::string::npos) << variable;
}

}  // namespace
}  // namespace manpages
