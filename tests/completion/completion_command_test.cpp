// `hov completion` and its shell subcommands: help texts, argument errors, and the script output.
#include <gtest/gtest.h>

#include "golden_case.h"
#include "run_program.h"
#include "test_names.h"

namespace {

using testsupport::hovBinary;
using testsupport::runProgram;

// Expected both for the bare command and for "help completion". The four shells listed here are
// the ones the script test below runs through.
const std::string kCompletionHelp =
    "Generate the autocompletion script for hov for the specified shell.\n"
    "See each sub-command's help for details on how to use the generated script.\n"
    "\n"
    "Usage:\n"
    "  hov completion [command]\n"
    "\n"
    "Available Commands:\n"
    "  bash        Generate the autocompletion script for bash\n"
    "  fish        Generate the autocompletion script for fish\n"
    "  powershell  Generate the autocompletion script for powershell\n"
    "  zsh         Generate the autocompletion script for zsh\n"
    "\n"
    "Flags:\n"
    "  -h, --help   help for completion\n"
    "\n"
    "Use \"hov completion [command] --help\" for more information about a command.\n";

// The flag block that the four shell commands share; only the shell's name differs. The line break
// at its end completes a help text, while the error cases append another for the blank line that
// closes a report.
std::string shellFlags(const std::string& shell) {
  return "Flags:\n"
         "  -h, --help              help for " +
         shell +
         "\n"
         "      --no-descriptions   disable completion descriptions\n";
}

// Kept apart from the help because two error reports, for an extra word and for a failed write,
// print it too. The bash usage line has no "[flags]", unlike those of zsh, fish and powershell.
const std::string kBashUsage = "Usage:\n  hov completion bash\n\n" + shellFlags("bash");

// Tabs, not spaces, indent the commands to be copied, and the comparison is exact, so an editor
// that converts them inside these strings would break the case.
const std::string kBashHelp =
    "Generate the autocompletion script for the bash shell.\n"
    "\n"
    "The script needs the 'bash-completion' package. If your system does not have it yet,\n"
    "install it with the package manager of your operating system.\n"
    "\n"
    "To load completions in your current shell session:\n"
    "\n"
    "\tsource <(hov completion bash)\n"
    "\n"
    "To load completions for every new session, execute once:\n"
    "\n"
    "#### Linux:\n"
    "\n"
    "\thov completion bash > /etc/bash_completion.d/hov\n"
    "\n"
    "#### macOS:\n"
    "\n"
    "\thov completion bash > $(brew --prefix)/etc/bash_completion.d/hov\n"
    "\n"
    "You will need to start a new shell for this setup to take effect.\n"
    "\n" +
    kBashUsage;

// The usage lines are written out here and once more in the ZshTwoExtraWords case, so a change to
// them has to be made in both places. Escaped quotes stand for plain ones in the output.
const std::string kZshHelp =
    "Generate the autocompletion script for the zsh shell.\n"
    "\n"
    "The script works only once zsh's completion system is switched on. If it is not on in\n"
    "your setup yet, switch it on by running this once:\n"
    "\n"
    "\techo \"autoload -U compinit; compinit\" >> ~/.zshrc\n"
    "\n"
    "To load completions in your current shell session:\n"
    "\n"
    "\tsource <(hov completion zsh)\n"
    "\n"
    "To load completions for every new session, execute once:\n"
    "\n"
    "#### Linux:\n"
    "\n"
    "\thov completion zsh > \"${fpath[1]}/_hov\"\n"
    "\n"
    "#### macOS:\n"
    "\n"
    "\thov completion zsh > $(brew --prefix)/share/zsh/site-functions/_hov\n"
    "\n"
    "You will need to start a new shell for this setup to take effect.\n"
    "\n"
    "Usage:\n"
    "  hov completion zsh [flags]\n"
    "\n" +
    shellFlags("zsh");

// Unlike bash and zsh, fish has one command for every new session, with no split by operating
// system. Its usage lines appear again in the error case for a bad --no-descriptions value.
const std::string kFishHelp =
    "Generate the autocompletion script for the fish shell.\n"
    "\n"
    "To load completions in your current shell session:\n"
    "\n"
    "\thov completion fish | source\n"
    "\n"
    "To load completions for every new session, execute once:\n"
    "\n"
    "\thov completion fish > ~/.config/fish/completions/hov.fish\n"
    "\n"
    "You will need to start a new shell for this setup to take effect.\n"
    "\n"
    "Usage:\n"
    "  hov completion fish [flags]\n"
    "\n" +
    shellFlags("fish");

// Has no note about starting a new shell; the lasting setup is described in words, as an addition
// to the profile, rather than as a command.
const std::string kPowershellHelp =
    "Generate the autocompletion script for powershell.\n"
    "\n"
    "To load completions in your current shell session:\n"
    "\n"
    "\thov completion powershell | Out-String | Invoke-Expression\n"
    "\n"
    "To have completions in every new session as well, add the output of the command above\n"
    "to your PowerShell profile.\n"
    "\n"
    "Usage:\n"
    "  hov completion powershell [flags]\n"
    "\n" +
    shellFlags("powershell");

using Case = testsupport::GoldenCase;

// An empty fixture that gives this file's tables their own suite name, apart from other tables
// built on the same base.
class CompletionCommand : public testsupport::GoldenTable {};

// Runs once per row of both tables below and compares the two output streams and the exit status
// with the row.
TEST_P(CompletionCommand, WritesExactStreamsAndStatus) { testsupport::expectGolden(GetParam()); }

// Help goes to standard output with status 0. The BashShortHelpAndExtraWord row shows that -h wins
// over a surplus word, which without the flag is an error, as BashExtraWord checks.
INSTANTIATE_TEST_SUITE_P(
    Help, CompletionCommand,
    testing::Values(
        Case{"Completion", {"completion"}, kCompletionHelp, "", 0},
        Case{"CompletionLongHelp", {"completion", "--help"}, kCompletionHelp, "", 0},
        Case{"HelpCompletion", {"help", "completion"}, kCompletionHelp, "", 0},
        // A command without an action shows its help before its arguments are looked at.
        Case{"CompletionExtraWord", {"completion", "extra"}, kCompletionHelp, "", 0},
        Case{"BashLongHelp", {"completion", "bash", "--help"}, kBashHelp, "", 0},
        Case{"HelpCompletionBash", {"help", "completion", "bash"}, kBashHelp, "", 0},
        Case{"BashShortHelpAndExtraWord", {"completion", "bash", "-h", "extra"}, kBashHelp, "", 0},
        Case{"ZshShortHelp", {"completion", "zsh", "-h"}, kZshHelp, "", 0},
        Case{"FishLongHelp", {"completion", "fish", "--help"}, kFishHelp, "", 0},
        Case{"PowershellLongHelp", {"completion", "powershell", "--help"}, kPowershellHelp, "", 0}),
    testsupport::CaseNameField());

// Each report is the error line, the usage of the shell command concerned and a blank line, all on
// standard error with status 1. Of several surplus words only the first is named: "a b" yields an
// error about "a".
INSTANTIATE_TEST_SUITE_P(
    Errors, CompletionCommand,
    testing::Values(Case{"BashExtraWord",
                         {"completion", "bash", "extra"},
                         "",
                         "Error: unknown command \"extra\" for \"hov completion bash\"\n" +
                             kBashUsage + "\n",
                         1},
                    Case{"ZshTwoExtraWords",
                         {"completion", "zsh", "a", "b"},
                         "",
                         "Error: unknown command \"a\" for \"hov completion zsh\"\n"
                         "Usage:\n  hov completion zsh [flags]\n\n" +
                             shellFlags("zsh") + "\n",
                         1},
                    Case{"FishNoDescriptionsNotABoolean",
                         {"completion", "fish", "--no-descriptions=maybe"},
                         "",
                         "Error: invalid argument \"maybe\" for \"--no-descriptions\" flag: "
                         "parseBool: parsing \"maybe\": invalid syntax\n"
                         "Usage:\n  hov completion fish [flags]\n\n" +
                             shellFlags("fish") + "\n",
                         1}),
    testsupport::CaseNameField());

// Each shell subcommand writes its own shell's script, which begins with that shell's header
// (the scripts themselves are proven by script_writer_test.cpp and in the real shells);
// --no-descriptions makes it ask for answers without them.
TEST(CompletionScript, EachShellWritesItsOwnScript) {
  // A header is only a prefix and ends in a space, which leaves the rest of that line open. The
  // one for zsh spans several lines because its #compdef line has to come first in the file for
  // zsh to pick the script up.
  const struct {
    const char* shell;
    const char* header;
  } shells[] = {
      {"bash", "# bash completion for hov "},
      {"zsh", "#compdef hov\ncompdef _hov hov\n\n# zsh completion for hov "},
      {"fish", "# fish completion for hov "},
      {"powershell", "# powershell completion for hov "},
  };
  // Each shell is run twice, with descriptions and without; the shell's name is attached to every
  // check so that a failure tells which pass of the loop it came from.
  for (const auto& [shell, header] : shells) {
    auto withDescriptions = runProgram(hovBinary(), {"completion", shell});
    EXPECT_EQ(withDescriptions.status, 0) << shell;
    EXPECT_EQ(withDescriptions.err, "") << shell;
    EXPECT_TRUE(withDescriptions.out.starts_with(header)) << shell;
    // "__complete" is also the beginning of "__completeNoDesc", so this check alone would accept
    // either request; the next one rules out the variant without descriptions.
    EXPECT_NE(withDescriptions.out.find("__complete"), std::string::npos) << shell;
    EXPECT_EQ(withDescriptions.out.find("__completeNoDesc"), std::string::npos) << shell;
    // Scripts must have plain line feeds: a shell such as bash takes a carriage return as part of
    // the word before it.
    EXPECT_EQ(withDescriptions.out.find('\r'), std::string::npos) << shell;

    // Only the presence of the longer name is checked here; a search for "__complete" would match
    // inside it and prove nothing.
    auto withoutDescriptions = runProgram(hovBinary(), {"completion", shell, "--no-descriptions"});
    EXPECT_EQ(withoutDescriptions.status, 0) << shell;
    EXPECT_EQ(withoutDescriptions.err, "") << shell;
    EXPECT_TRUE(withoutDescriptions.out.starts_with(header)) << shell;
    EXPECT_NE(withoutDescriptions.out.find("__completeNoDesc"), std::string::npos) << shell;
  }
}

// A script that cannot be written is the command's error.
TEST(CompletionScript, WriteFailureIsReported) {
  // The first argument after the -c text becomes $0, which passes the program's path without
  // quoting it into the script. With exec the program replaces the shell, so the status is its
  // own. Writes to /dev/full, a Linux device, fail as if the disk were full.
  auto result =
      runProgram("/bin/sh", {"-c", "exec \"$0\" completion bash >/dev/full", hovBinary()});
  // Standard output was redirected to the device, so nothing reaches the test through it; standard
  // error is left alone and still carries the report.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Error: unable to write the bash completion script to standard output\n" +
                            kBashUsage + "\n");
  EXPECT_EQ(result.status, 1);
}

}  // namespace
