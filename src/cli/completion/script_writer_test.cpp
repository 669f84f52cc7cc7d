/*
 * Checks the generated completion scripts by searching their text for fixed fragments; no shell is
 * run. One table holds what each shell's script for "hov" must contain and serves both description
 * settings. The other tests use harder program names, the directive numbers and unknown shells.
 */
#include "cli/completion/script_writer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace cli {
namespace {

// What the script of one shell must contain when the program is named "hov".
struct ShellCase {
  std::string shell;
  std::string firstLines;    // what the script begins with
  std::string registration;  // the line that hooks the script into the shell
};

const std::vector<ShellCase> kShells = {
    {"bash", "# bash completion for hov ", "    complete -o default -F __start_hov hov\n"},
    {"zsh", "#compdef hov\ncompdef _hov hov\n\n# zsh completion for hov ", "    _hov \"$@\"\n"},
    {"fish", "# fish completion for hov ",
     "complete -c hov -n '__hov_clear_perform_completion_once_result'\n"},
    {"powershell", "# powershell completion for hov ",
     "Register-ArgumentCompleter -Native -CommandName hov -ScriptBlock ${__hovCompleterBlock}\n"},
};

TEST(CompletionScript, EachShellBeginsWithItsHeaderAndRegistersForTheProgram) {
  for (const auto& c : kShells) {
    SCOPED_TRACE(c.shell);
    const std::string script = completionScript(c.shell, "hov", true);
    // rfind with position 0 can match at the start alone, so a result of 0 means that the script
    // begins with this text.
    EXPECT_EQ(script.rfind(c.firstLines, 0), 0u);
    EXPECT_NE(script.find(c.registration), std::string::npos);
    // Every placeholder is filled, lines end with a single line feed, and the last line is ended.
    EXPECT_FALSE(std::regex_search(script, std::regex("@[A-Z_]+@")));
    EXPECT_EQ(script.find('\r'), std::string::npos);
    // Ends the test before back(), which is undefined on an empty string.
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(script.back(), '\n');
    // This text is also found inside " __completeNoDesc", so the next check is needed to tell the
    // two requests apart.
    EXPECT_NE(script.find(" __complete"), std::string::npos);
    EXPECT_EQ(script.find("__completeNoDesc"), std::string::npos);
  }
}

TEST(CompletionScript, WithoutDescriptionsRequestsTheNoDescriptionCommand) {
  for (const auto& c : kShells) {
    SCOPED_TRACE(c.shell);
    const std::string script = completionScript(c.shell, "hov", false);
    EXPECT_NE(script.find(" __completeNoDesc"), std::string::npos);
    // A character other than N after the name would mean that the request with descriptions is
    // still there.
    EXPECT_FALSE(std::regex_search(script, std::regex(" __complete[^N]")));
  }
}

TEST(CompletionScript, NamesAreDerivedFromTheProgramName) {
  struct Case {
    std::string shell;
    std::vector<std::string> expected;
  };
  // In function and variable names the dash becomes an underscore, my_app, and the environment
  // variable is in capitals, MY_APP_ACTIVE_HELP; the command being registered keeps its real name,
  // my-app.
  const std::vector<Case> cases = {
      {"bash", {"__start_my_app()", "__my_app_debug()", "-F __start_my_app my-app\n"}},
      {"zsh", {"#compdef my-app\ncompdef _my_app my-app\n", "_my_app()", "_activeHelp_ "}},
      {"fish",
       {"__my_app_perform_completion_once_result", "MY_APP_ACTIVE_HELP=0", "complete -c my-app "}},
      {"powershell",
       {"${__my_appCompleterBlock}", "function __my_app_debug", "${env:MY_APP_ACTIVE_HELP} = 0",
        "-CommandName my-app "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shell);
    const std::string script = completionScript(c.shell, "my-app", true);
    for (const auto& text : c.expected) {
      EXPECT_NE(script.find(text), std::string::npos) << text;
    }
  }
}

TEST(CompletionScript, AProgramNameThatNeedsQuotingIsQuotedForTheShell) {
  // Bash closes the quotes, writes an escaped quote and opens them again; PowerShell doubles the
  // quote. In the function name the apostrophe becomes an underscore, it_s.
  EXPECT_NE(completionScript("bash", "it's", true).find("-F __start_it_s 'it'\\''s'\n"),
            std::string::npos);
  EXPECT_NE(completionScript("powershell", "it's", true).find("-CommandName 'it''s' "),
            std::string::npos);
}

TEST(CompletionScript, DirectiveValuesAreFilledIn) {
  const std::string script = completionScript("bash", "hov", true);
  EXPECT_NE(script.find("local -i errorBit=1 nospaceBit=2 nofileBit=4\n"), std::string::npos);
  EXPECT_NE(script.find("local -i extensionsBit=8 dirsBit=16 keepOrderBit=32\n"),
            std::string::npos);
}

TEST(CompletionScript, AnUnknownShellGivesNoScript) {
  // An empty name is looked up like any other and matches no shell, so it does not select a
  // default one.
  EXPECT_EQ(completionScript("tcsh", "hov", true), "");
  EXPECT_EQ(completionScript("", "hov", true), "");
}

}  // namespace
}  // namespace cli
