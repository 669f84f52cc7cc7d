/*
 * Checks computeCandidates against tables of words: what was typed, then the word under the
 * cursor, with the expected candidates, directive and error text. One parameterized test does the
 * work. It builds a fresh command tree for each case, so no case sees the flags or commands of
 * another. The tables are grouped by where the cursor stands: at the root, in a group, on a
 * command with required flags, on a flag's value, after "--", or inside help and completion. They
 * share the expected listings defined first.
 */
#include "cli/completion/candidates.h"

#include <gtest/gtest.h>

#include "cli/run.h"
#include "cli/test_tree.h"
#include "test_names.h"

namespace cli {
namespace {

// The listings are compared as whole strings, so order counts: subcommands come in name order,
// although the tree gets "instance" before the other two. A tab parts name from description, and
// every line ends in a newline because the test adds one after each candidate.
const std::string kRootCommands =
    "completion\tGenerate the autocompletion script for the specified shell\n"
    "help\tHelp about any command\n"
    "instance\tPerform actions on specific instances.\n";
const std::string kRegister = "register\tRegister an instance.\n";

// A flag with a shorthand yields two candidates, the long form first, both with the same
// description.
const std::string kController =
    "--controller\tIPV4 of the central server.\n-C\tIPV4 of the central server.\n";
const std::string kCopies = "--copies\tNumber of copies to hold.\n-c\tNumber of copies to hold.\n";
const std::string kFreq = "--freq\tCron interval for backups.\n-f\tCron interval for backups.\n";
const std::string kHostname =
    "--hostname\tHostname of the server instance.\n-H\tHostname of the server instance.\n";
const std::string kTool = "--tool\tBackup tool.\n-t\tBackup tool.\n";
// The flags follow one another by long name. "--help" is absent because the optional flags are
// offered only when no required flag matches.
const std::string kAllRegisterFlags = kController + kCopies + kFreq + kHostname + kTool;

// In name order too, which differs from the order in which the shells are added to the tree (bash,
// zsh, fish, powershell).
const std::string kShells =
    "bash\tGenerate the autocompletion script for bash\n"
    "fish\tGenerate the autocompletion script for fish\n"
    "powershell\tGenerate the autocompletion script for powershell\n"
    "zsh\tGenerate the autocompletion script for zsh\n";

constexpr int kDefault = 0;     // the shell's file names when nothing matches
// This is bit 2 of the directive, 1 << 2, the one that directiveName calls
// ShellCompDirectiveNoFileComp.
constexpr int kNoFileComp = 4;  // never file names

// The last element of the tail becomes the word being completed, so the tail must not be empty:
// otherwise "register" itself would be completed. For example, registerWith({""}) stands for a
// cursor after "instance register ".
std::vector<std::string> registerWith(std::vector<std::string> tail) {
  std::vector<std::string> words = {"instance", "register"};
  words.insert(words.end(), tail.begin(), tail.end());
  return words;
}
// All five required flags given, the counter alone.
std::vector<std::string> registerComplete(std::vector<std::string> tail) {
  // The counter "-c" takes no following value, so the "-f" after it is read as the next flag. The
  // controller needs an address that parses, while single letters do for the three text flags.
  std::vector<std::string> words =
      registerWith({"-H", "h", "-C", "10.0.0.1", "-t", "t", "-c", "-f", "f"});
  words.insert(words.end(), tail.begin(), tail.end());
  return words;
}

// One row of a table. Rows that expect success leave the error out, and its empty default then
// matches a result without an error.
struct Case {
  std::string name;
  std::vector<std::string> words;  // the typed words, then the word being completed
  std::string candidates;          // one per line
  int directive;
  std::string error = {};  // the text for the debug trace; then no candidates, directive 0
};

// googletest finds this function through the namespace of Case, so it has to stay beside the type.
// Without it a failing case would be shown as raw bytes instead of its words.
void PrintTo(const Case& c, std::ostream* os) { *os << ::testing::PrintToString(c.words); }

// Holds no state. It gives the tables below one suite name to attach to, so that a single test
// body serves them all.
class Candidates : public ::testing::TestWithParam<Case> {};

// On a tree of the program's shape with the layer's commands: help, completion and the shells.
TEST_P(Candidates, AnswerTheWords) {
  // The layer's commands are added once the program's own are in place, since completion is left
  // out of a root that has no visible command of its own.
  const Case& c = GetParam();
  CommandTree tree = testing::testCommandTree();
  addLayerCommands(tree);
  const CandidateResult result = computeCandidates(tree.root(), c.words);
  // Joining the candidates into one text makes a missing, surplus or misplaced candidate fail the
  // same comparison, and the failure shows the full list.
  std::string lines;
  for (const std::string& candidate : result.completions.candidates) lines += candidate + "\n";
  EXPECT_EQ(lines, c.candidates);
  EXPECT_EQ(result.completions.directive, c.directive);
  // An absent error and an empty one compare equal here, which is what lets successful rows omit
  // the text.
  EXPECT_EQ(result.error.value_or(""), c.error);
}

// A word that matches nothing is no error while it is being completed: {"x"} gives an empty list
// with directive 4. The same kind of word followed by another has to name a command, so {"bogus",
// ""} fails. The error lists the typed words without the last one: {"bogus", "more", "x"} reports
// [bogus more].
INSTANTIATE_TEST_SUITE_P(
    Root, Candidates,
    ::testing::Values(
        Case{"Empty", {""}, kRootCommands, kNoFileComp},
        // No subcommand matches, yet the root has some: file names stay off.
        Case{"NoMatch", {"x"}, "", kNoFileComp},
        Case{"Prefix", {"in"}, "instance\tPerform actions on specific instances.\n", kNoFileComp},
        Case{"RequestCommandIsNeverOffered", {"__"}, "", kNoFileComp},
        Case{"Dash", {"-"}, "--help\thelp for hov\n-h\thelp for hov\n", kNoFileComp},
        // The word is completed, not obeyed.
        Case{"LongHelpWord", {"--help"}, "--help\thelp for hov\n", kNoFileComp},
        Case{"ShortHelpWord", {"-h"}, "-h\thelp for hov\n", kNoFileComp},
        Case{"UnknownCommand",
             {"bogus", ""},
             "",
             kDefault,
             "unable to find a command for arguments: [bogus]"},
        Case{"UnknownCommandListsTypedWords",
             {"bogus", "more", "x"},
             "",
             kDefault,
             "unable to find a command for arguments: [bogus more]"},
        Case{"HelpFlagGiven", {"--help", ""}, "", kNoFileComp}),
    testsupport::CaseNameField());

// Both "x" and "foo" match no subcommand, but their position matters. "x" is still being
// completed, so file names stay off with directive 4. "foo" is already typed and counts as an
// argument, which gives directive 0 and, unlike an unknown word at the root, no error.
INSTANTIATE_TEST_SUITE_P(
    Instance, Candidates,
    ::testing::Values(Case{"Empty", {"instance", ""}, kRegister, kNoFileComp},
                      Case{"NoMatch", {"instance", "x"}, "", kNoFileComp},
                      Case{"Dash",
                           {"instance", "-"},
                           "--help\thelp for instance\n-h\thelp for instance\n",
                           kNoFileComp},
                      // A positional word already typed: no subcommand is proposed any more.
                      Case{"AfterPositional", {"instance", "foo", ""}, "", kDefault}),
    testsupport::CaseNameField());

// An empty word lists the missing required flags but leaves file names on, while a word starting
// with a dash turns them off. The prefix is tested against each form separately, so "--co" keeps
// "--controller" and "--copies" but neither shorthand. A flag counts as given once it appears,
// whatever its value: "--copies=0", an empty hostname and "--controller=" take three flags off the
// list and leave freq and tool.
INSTANTIATE_TEST_SUITE_P(
    Register, Candidates,
    ::testing::Values(
        Case{"Empty", registerWith({""}), kAllRegisterFlags, kDefault},
        Case{"Dash", registerWith({"-"}), kAllRegisterFlags, kNoFileComp},
        Case{"LongPrefix", registerWith({"--co"}),
             "--controller\tIPV4 of the central server.\n--copies\tNumber of copies to hold.\n",
             kNoFileComp},
        Case{"ShortForm", registerWith({"-H"}), "-H\tHostname of the server instance.\n",
             kNoFileComp},
        Case{"LongPrefixOneMatch", registerWith({"--cont"}),
             "--controller\tIPV4 of the central server.\n", kNoFileComp},
        Case{"GivenFlagNotOfferedForAPrefix", registerWith({"-C", "10.0.0.1", "--co"}),
             "--copies\tNumber of copies to hold.\n", kNoFileComp},
        Case{"PlainPrefixMatchesNoForm", registerWith({"x"}), "", kDefault},
        // Once hostname is given, "--h" finds no required flag and falls back to the others.
        Case{"FallsBackToOptionalFlags", registerWith({"-H", "h", "--h"}),
             "--help\thelp for register\n", kNoFileComp},
        Case{"AllGivenThenDash", registerComplete({"-"}),
             "--help\thelp for register\n-h\thelp for register\n", kNoFileComp},
        Case{"AllGivenThenEmpty", registerComplete({""}), "", kDefault},
        Case{"GivenFlagsAreNotOfferedAgain",
             registerWith({"--copies=0", "-H", "", "--controller=", ""}), kFreq + kTool, kDefault},
        // A counter given alone takes no value: the other four are offered.
        Case{"CounterTakesNoValue", registerWith({"-c", ""}),
             kController + kFreq + kHostname + kTool, kDefault},
        Case{"CounterGroupTakesNoValue", registerWith({"-ccc", ""}),
             kController + kFreq + kHostname + kTool, kDefault},
        Case{"HelpGiven", registerWith({"--help", ""}), "", kNoFileComp},
        Case{"ShortHelpGiven", registerWith({"-h", ""}), "", kNoFileComp},
        Case{"HelpGivenBeforeDash", registerWith({"-h", "-"}), "", kNoFileComp}),
    testsupport::CaseNameField());

// The cursor on a flag's value: nothing is proposed and the shell falls back to file names.
INSTANTIATE_TEST_SUITE_P(
    FlagValue, Candidates,
    ::testing::Values(Case{"Controller", registerWith({"--controller", ""}), "", kDefault},
                      Case{"ShortController", registerWith({"-C", ""}), "", kDefault},
                      Case{"Hostname", registerWith({"--hostname", ""}), "", kDefault},
                      Case{"ShortHostname", registerWith({"-H", "we"}), "", kDefault},
                      Case{"Tool", registerWith({"--tool", ""}), "", kDefault},
                      Case{"ShortTool", registerWith({"-t", ""}), "", kDefault},
                      Case{"Freq", registerWith({"--freq", ""}), "", kDefault},
                      Case{"ShortFreq", registerWith({"-f", ""}), "", kDefault},
                      // The last shorthand of a group names the flag.
                      Case{"GroupEndingInValueFlag", registerWith({"-cH", ""}), "", kDefault},
                      Case{"LongAssignment", registerWith({"--freq="}), "", kDefault},
                      Case{"LongAssignmentWithText", registerWith({"--hostname=web"}), "",
                           kDefault},
                      Case{"ShortAssignment", registerWith({"-f=0"}), "", kDefault},
                      Case{"AfterOtherFlags", registerWith({"-H", "h", "-C", ""}), "", kDefault}),
    testsupport::CaseNameField());

// The wording depends on where the bad flag stands. An assignment under the cursor, such as
// "--bogus=x", gives the "does not support flag" text. A flag in an earlier word gives a parsing
// error that lists the words after the command, without the one being completed. For the large
// count, the second pass raises 9223372036854775000 by one, which still fits, and the assignment
// then sets it back. When both passes fail, the error of the second is the one reported.
INSTANTIATE_TEST_SUITE_P(
    FlagErrors, Candidates,
    ::testing::Values(
        Case{"UnknownLongAssignment", registerWith({"--bogus=x"}), "", kDefault,
             "Subcommand 'register' does not support flag 'bogus'"},
        Case{"UnknownShortAssignment", registerWith({"-z=x"}), "", kDefault,
             "Subcommand 'register' does not support flag 'z'"},
        Case{"UnknownFlagBeforeWord", registerWith({"--bogus", ""}), "", kDefault,
             "Error while parsing flags from args [--bogus]: unknown flag: --bogus"},
        Case{"UnknownShorthandBeforeWord", registerWith({"-x", ""}), "", kDefault,
             "Error while parsing flags from args [-x]: unknown shorthand flag: 'x' in -x"},
        Case{"InvalidValue", registerWith({"-C", "10.0.0.300", ""}), "", kDefault,
             "Error while parsing flags from args [-C 10.0.0.300]: invalid argument \"10.0.0.300\" "
             "for \"-C, --controller\" flag: failed to parse IP: \"10.0.0.300\""},
        Case{"ErrorInRootWords",
             {"--bogus=1", ""},
             "",
             kDefault,
             "Error while parsing flags from args [--bogus=1]: unknown flag: --bogus"},
        // The words are gone over twice, the second time on from the values of the first: the
        // counter set to its largest value by the first pass cannot take one more.
        Case{"SecondPassGoesOnFromTheFirst",
             registerWith({"-c", "--copies=9223372036854775807", ""}), "", kDefault,
             "Error while parsing flags from args [-c --copies=9223372036854775807]: invalid "
             "argument \"+1\" for \"-c, --copies\" flag: parseInt: parsing \"+1\": value out "
             "of range"},
        Case{"SecondPassGoesOnFromAFirstThatFailed",
             registerWith({"-c", "--copies=9223372036854775807", "--bogus", ""}), "", kDefault,
             "Error while parsing flags from args [-c --copies=9223372036854775807 --bogus]: "
             "invalid argument \"+1\" for \"-c, --copies\" flag: parseInt: parsing \"+1\": value "
             "out of range"},
        // Far from the largest count, the second pass changes nothing.
        Case{"LargeCountBelowTheLimit", registerWith({"-c", "--copies=9223372036854775000", ""}),
             kController + kFreq + kHostname + kTool, kDefault}),
    testsupport::CaseNameField());

// After "--" every word is an argument: no flag names (directive 0 instead of 4), no flag value,
// and no complaint about words that look like unknown flags.
INSTANTIATE_TEST_SUITE_P(
    AfterEndOfFlags, Candidates,
    ::testing::Values(
        Case{"AllGivenThenDash", registerComplete({"--", "-"}), "", kDefault},
        Case{"RequiredFlagsStillListed", registerWith({"--", ""}), kAllRegisterFlags, kDefault},
        Case{"WordAfterValueFlagIsNoValue", registerWith({"--", "-H", ""}), kAllRegisterFlags,
             kDefault},
        Case{"UnknownFlagWordIgnored", registerWith({"--", "--bogus", ""}), kAllRegisterFlags,
             kDefault},
        Case{"UnknownAssignmentIgnored", registerWith({"--", "--bogus=x"}), "", kDefault},
        // A "--" taken as the value of a flag ends nothing.
        Case{"MarkerAsFlagValue", registerWith({"--hostname", "--", "-"}),
             kController + kCopies + kFreq + kTool, kNoFileComp},
        Case{"RootSubcommandsStillListed", {"--", ""}, kRootCommands, kNoFileComp},
        Case{"RootAfterArgument", {"--", "-x", ""}, "", kDefault}),
    testsupport::CaseNameField());

// The words after "help" name a command path starting at the root, so "help instance " lists what
// "instance " would. A topic that is a leaf or unknown gives an empty list with directive 4 and no
// error, unlike an unknown command typed at the root. A dash completes the flags of help itself.
INSTANTIATE_TEST_SUITE_P(
    HelpCommand, Candidates,
    ::testing::Values(
        Case{"Empty", {"help", ""}, kRootCommands, kNoFileComp},
        Case{"Prefix",
             {"help", "in"},
             "instance\tPerform actions on specific instances.\n",
             kNoFileComp},
        Case{"OneLetter",
             {"help", "c"},
             "completion\tGenerate the autocompletion script for the specified shell\n",
             kNoFileComp},
        Case{"Group", {"help", "instance", ""}, kRegister, kNoFileComp},
        Case{"Completion", {"help", "completion", ""}, kShells, kNoFileComp},
        Case{"Leaf", {"help", "instance", "register", ""}, "", kNoFileComp},
        Case{"UnknownTopic", {"help", "bogus", ""}, "", kNoFileComp},
        Case{"Dash", {"help", "-"}, "--help\thelp for help\n-h\thelp for help\n", kNoFileComp}),
    testsupport::CaseNameField());

// The shell commands accept no arguments, so an empty word after one gives nothing and keeps file
// names off. "--no-descriptions" has no shorthand and therefore yields one line where help yields
// two. Once given, it is no longer offered. With "=" behind it the cursor is on a value, so the
// directive drops to 0.
INSTANTIATE_TEST_SUITE_P(
    CompletionCommand, Candidates,
    ::testing::Values(
        Case{"Shells", {"completion", ""}, kShells, kNoFileComp},
        Case{"ShellPrefix",
             {"completion", "p"},
             "powershell\tGenerate the autocompletion script for powershell\n",
             kNoFileComp},
        Case{"Dash",
             {"completion", "-"},
             "--help\thelp for completion\n-h\thelp for completion\n",
             kNoFileComp},
        Case{"ShellTakesNothing", {"completion", "bash", ""}, "", kNoFileComp},
        Case{"ShellFlags",
             {"completion", "zsh", "-"},
             "--help\thelp for zsh\n-h\thelp for zsh\n"
             "--no-descriptions\tdisable completion descriptions\n",
             kNoFileComp},
        Case{"ShellFlagGiven",
             {"completion", "fish", "--no-descriptions", "-"},
             "--help\thelp for fish\n-h\thelp for fish\n",
             kNoFileComp},
        Case{"ShellFlagAssignment", {"completion", "bash", "--no-descriptions="}, "", kDefault}),
    testsupport::CaseNameField());

}  // namespace
}  // namespace cli
