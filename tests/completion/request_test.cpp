// Completion requests as the shell scripts send them: argv -> the exact answer on standard
// output, the exact trace on standard error, and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "run_program.h"
#include "test_names.h"

namespace {

using testsupport::hovBinary;
using testsupport::ProgramOptions;
using testsupport::runProgram;

using Environment = std::map<std::string, std::optional<std::string>>;

// The variables that shape an answer, all unset unless a case sets them.
Environment cleanEnvironment(const Environment& changes = {}) {
  Environment environment = {
      {"HOV_COMPLETION_DESCRIPTIONS", std::nullopt}, {"CMDLINE_COMPLETION_DESCRIPTIONS", std::nullopt},
      {"HOV_ACTIVE_HELP", std::nullopt},             {"CMDLINE_ACTIVE_HELP", std::nullopt},
      {"BASH_COMP_DEBUG_FILE", std::nullopt},
  };
  for (const auto& [name, value] : changes) environment[name] = value;
  return environment;
}

std::string ended(const std::string& directiveName) {
  return "Completion ended with directive: " + directiveName + "\n";
}
const std::string kDefault = ended("ShellCompDirectiveDefault");
const std::string kNoFileComp = ended("ShellCompDirectiveNoFileComp");

std::string failed(const std::string& error) { return "[Debug] [Error] " + error + "\n" + kDefault; }

const std::string kRootCommands =
    "completion\tGenerate the autocompletion script for the specified shell\n"
    "help\tHelp about any command\n"
    "instance\tPerform actions on specific instances.\n";

const std::string kController = "--controller\tIPV4 of the central server.\n-C\tIPV4 of the central server.\n";
const std::string kCopies = "--copies\tNumber of copies to hold.\n-c\tNumber of copies to hold.\n";
const std::string kFreq = "--freq\tCron interval for backups.\n-f\tCron interval for backups.\n";
const std::string kHostname = "--hostname\tHostname of the server instance.\n-H\tHostname of the server instance.\n";
const std::string kTool = "--tool\tBackup tool.\n-t\tBackup tool.\n";
const std::string kAllRegisterFlags = kController + kCopies + kFreq + kHostname + kTool;

const std::string kShells =
    "bash\tGenerate the autocompletion script for bash\n"
    "fish\tGenerate the autocompletion script for fish\n"
    "powershell\tGenerate the autocompletion script for powershell\n"
    "zsh\tGenerate the autocompletion script for zsh\n";

std::vector<std::string> registerWith(std::vector<std::string> tail) {
  std::vector<std::string> args = {"__complete", "instance", "register"};
  args.insert(args.end(), tail.begin(), tail.end());
  return args;
}
// All five required flags given, the counter alone.
std::vector<std::string> registerComplete(std::vector<std::string> tail) {
  std::vector<std::string> args =
      registerWith({"-H", "h", "-C", "10.0.0.1", "-t", "t", "-c", "-f", "f"});
  args.insert(args.end(), tail.begin(), tail.end());
  return args;
}

struct Case {
  std::string name;
  std::vector<std::string> args;
  std::string out;
  std::string err;
  Environment environment = {};
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Request : public testing::TestWithParam<Case> {};

TEST_P(Request, AnswersExactly) {
  const Case& c = GetParam();
  ProgramOptions options;
  options.env = cleanEnvironment(c.environment);
  auto result = runProgram(hovBinary(), c.args, options);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  // An answered request succeeds, also when the answer reports an error.
  EXPECT_EQ(result.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Root, Request, testing::Values(
    Case{"Empty", {"__complete", ""}, kRootCommands + ":4\n", kNoFileComp},
    Case{"NoDescAlias", {"__completeNoDesc", ""}, "completion\nhelp\ninstance\n:4\n", kNoFileComp},
    Case{"DescriptionsFalse", {"__complete", ""}, "completion\nhelp\ninstance\n:4\n", kNoFileComp,
         {{"HOV_COMPLETION_DESCRIPTIONS", "false"}}},
    Case{"DescriptionsTrue", {"__complete", ""}, kRootCommands + ":4\n", kNoFileComp,
         {{"HOV_COMPLETION_DESCRIPTIONS", "true"}}},
    Case{"LayerDescriptionsOff", {"__complete", ""}, "completion\nhelp\ninstance\n:4\n", kNoFileComp,
         {{"CMDLINE_COMPLETION_DESCRIPTIONS", "0"}}},
    Case{"ProgramVariableWinsOverLayer", {"__complete", ""}, kRootCommands + ":4\n", kNoFileComp,
         {{"HOV_COMPLETION_DESCRIPTIONS", "1"}, {"CMDLINE_COMPLETION_DESCRIPTIONS", "0"}}},
    Case{"EmptyProgramVariableDefersToLayer", {"__complete", ""}, "completion\nhelp\ninstance\n:4\n",
         kNoFileComp, {{"HOV_COMPLETION_DESCRIPTIONS", ""}, {"CMDLINE_COMPLETION_DESCRIPTIONS", "F"}}},
    // No subcommand matches, yet the root has some: file names stay off.
    Case{"NoMatch", {"__complete", "x"}, ":4\n", kNoFileComp},
    Case{"Prefix", {"__complete", "in"}, "instance\tPerform actions on specific instances.\n:4\n", kNoFileComp},
    Case{"RequestCommandIsNeverOffered", {"__complete", "__"}, ":4\n", kNoFileComp},
    Case{"Dash", {"__complete", "-"}, "--help\thelp for hov\n-h\thelp for hov\n:4\n", kNoFileComp},
    // The word is completed, not obeyed: no help is shown.
    Case{"LongHelpWord", {"__complete", "--help"}, "--help\thelp for hov\n:4\n", kNoFileComp},
    Case{"ShortHelpWord", {"__complete", "-h"}, "-h\thelp for hov\n:4\n", kNoFileComp},
    Case{"UnknownCommand", {"__complete", "bogus", ""}, ":0\n",
         failed("unable to find a command for arguments: [bogus]")},
    Case{"UnknownCommandListsTypedWords", {"__complete", "bogus", "more", "x"}, ":0\n",
         failed("unable to find a command for arguments: [bogus more]")},
    Case{"HelpFlagGiven", {"__complete", "--help", ""}, ":4\n", kNoFileComp}),
    testsupport::CaseNameField());

INSTANTIATE_TEST_SUITE_P(Instance, Request, testing::Values(
    Case{"Empty", {"__complete", "instance", ""},
         "register\tRegister an instance with a controller and assign its initial backup policy.\n:4\n",
         kNoFileComp},
    Case{"NoMatch", {"__complete", "instance", "x"}, ":4\n", kNoFileComp},
    Case{"Dash", {"__complete", "instance", "-"}, "--help\thelp for instance\n-h\thelp for instance\n:4\n",
         kNoFileComp},
    // A positional word already typed: no subcommand is proposed any more.
    Case{"AfterPositional", {"__complete", "instance", "foo", ""}, ":0\n", kDefault}),
    testsupport::CaseNameField());

INSTANTIATE_TEST_SUITE_P(Register, Request, testing::Values(
    Case{"Empty", registerWith({""}), kAllRegisterFlags + ":0\n", kDefault},
    Case{"NoDescAlias", {"__completeNoDesc", "instance", "register", ""},
         "--controller\n-C\n--copies\n-c\n--freq\n-f\n--hostname\n-H\n--tool\n-t\n:0\n", kDefault},
    Case{"Dash", registerWith({"-"}), kAllRegisterFlags + ":4\n", kNoFileComp},
    Case{"LongPrefix", registerWith({"--co"}),
         "--controller\tIPV4 of the central server.\n--copies\tNumber of copies to hold.\n:4\n", kNoFileComp},
    Case{"ShortForm", registerWith({"-H"}), "-H\tHostname of the server instance.\n:4\n", kNoFileComp},
    Case{"LongPrefixOneMatch", registerWith({"--cont"}), "--controller\tIPV4 of the central server.\n:4\n",
         kNoFileComp},
    Case{"GivenFlagNotOfferedForAPrefix", registerWith({"-C", "10.0.0.1", "--co"}),
         "--copies\tNumber of copies to hold.\n:4\n", kNoFileComp},
    Case{"PlainPrefixMatchesNoForm", registerWith({"x"}), ":0\n", kDefault},
    // Once hostname is given, "--h" finds no required flag and falls back to the others.
    Case{"FallsBackToOptionalFlags", registerWith({"-H", "h", "--h"}), "--help\thelp for register\n:4\n",
         kNoFileComp},
    Case{"AllGivenThenDash", registerComplete({"-"}),
         "--help\thelp for register\n-h\thelp for register\n:4\n", kNoFileComp},
    Case{"AllGivenThenEmpty", registerComplete({""}), ":0\n", kDefault},
    Case{"GivenFlagsAreNotOfferedAgain", registerWith({"--copies=0", "-H", "", "--controller=", ""}),
         kFreq + kTool + ":0\n", kDefault},
    // A counter given alone takes no value: the other four are offered.
    Case{"CounterTakesNoValue", registerWith({"-c", ""}), kController + kFreq + kHostname + kTool + ":0\n",
         kDefault},
    Case{"CounterGroupTakesNoValue", registerWith({"-ccc", ""}),
         kController + kFreq + kHostname + kTool + ":0\n", kDefault},
    Case{"HelpGiven", registerWith({"--help", ""}), ":4\n", kNoFileComp},
    Case{"ShortHelpGiven", registerWith({"-h", ""}), ":4\n", kNoFileComp},
    Case{"HelpGivenBeforeDash", registerWith({"-h", "-"}), ":4\n", kNoFileComp}),
    testsupport::CaseNameField());

// The cursor on a flag's value: nothing is proposed and the shell falls back to file names.
INSTANTIATE_TEST_SUITE_P(FlagValue, Request, testing::Values(
    Case{"Controller", registerWith({"--controller", ""}), ":0\n", kDefault},
    Case{"ShortController", registerWith({"-C", ""}), ":0\n", kDefault},
    Case{"Hostname", registerWith({"--hostname", ""}), ":0\n", kDefault},
    Case{"ShortHostname", registerWith({"-H", "we"}), ":0\n", kDefault},
    Case{"Tool", registerWith({"--tool", ""}), ":0\n", kDefault},
    Case{"ShortTool", registerWith({"-t", ""}), ":0\n", kDefault},
    Case{"Freq", registerWith({"--freq", ""}), ":0\n", kDefault},
    Case{"ShortFreq", registerWith({"-f", ""}), ":0\n", kDefault},
    // The last shorthand of a group names the flag.
    Case{"GroupEndingInValueFlag", registerWith({"-cH", ""}), ":0\n", kDefault},
    Case{"LongAssignment", registerWith({"--freq="}), ":0\n", kDefault},
    Case{"LongAssignmentWithText", registerWith({"--hostname=web"}), ":0\n", kDefault},
    Case{"ShortAssignment", registerWith({"-f=0"}), ":0\n", kDefault},
    Case{"AfterOtherFlags", registerWith({"-H", "h", "-C", ""}), ":0\n", kDefault}),
    testsupport::CaseNameField());

INSTANTIATE_TEST_SUITE_P(FlagErrors, Request, testing::Values(
    Case{"UnknownLongAssignment", registerWith({"--bogus=x"}), ":0\n",
         failed("Subcommand 'register' does not support flag 'bogus'")},
    Case{"UnknownShortAssignment", registerWith({"-z=x"}), ":0\n",
         failed("Subcommand 'register' does not support flag 'z'")},
    Case{"UnknownFlagBeforeWord", registerWith({"--bogus", ""}), ":0\n",
         failed("Error while parsing flags from args [--bogus]: unknown flag: --bogus")},
    Case{"UnknownShorthandBeforeWord", registerWith({"-x", ""}), ":0\n",
         failed("Error while parsing flags from args [-x]: unknown shorthand flag: 'x' in -x")},
    Case{"InvalidValue", registerWith({"-C", "10.0.0.300", ""}), ":0\n",
         failed("Error while parsing flags from args [-C 10.0.0.300]: invalid argument \"10.0.0.300\" "
                "for \"-C, --controller\" flag: failed to parse IP: \"10.0.0.300\"")},
    Case{"ErrorInRootWords", {"__complete", "--bogus=1", ""}, ":0\n",
         failed("Error while parsing flags from args [--bogus=1]: unknown flag: --bogus")},
    // The words are parsed twice, the second time on from the values of the first: the counter
    // set to its largest value by the first parse cannot take one more.
    Case{"SecondParseGoesOnFromTheFirst", registerWith({"-c", "--copies=9223372036854775807", ""}),
         ":0\n",
         failed("Error while parsing flags from args [-c --copies=9223372036854775807]: invalid "
                "argument \"+1\" for \"-c, --copies\" flag: parseInt: parsing \"+1\": value out "
                "of range")}),
    testsupport::CaseNameField());

// After "--" every word is an argument: no flag names (directive 0 instead of 4), no flag value,
// and no complaint about words that look like unknown flags.
INSTANTIATE_TEST_SUITE_P(AfterEndOfFlags, Request, testing::Values(
    Case{"AllGivenThenDash", registerComplete({"--", "-"}), ":0\n", kDefault},
    Case{"RequiredFlagsStillListed", registerWith({"--", ""}), kAllRegisterFlags + ":0\n", kDefault},
    Case{"WordAfterValueFlagIsNoValue", registerWith({"--", "-H", ""}), kAllRegisterFlags + ":0\n", kDefault},
    Case{"UnknownFlagWordIgnored", registerWith({"--", "--bogus", ""}), kAllRegisterFlags + ":0\n", kDefault},
    Case{"UnknownAssignmentIgnored", registerWith({"--", "--bogus=x"}), ":0\n", kDefault},
    Case{"RootSubcommandsStillListed", {"__complete", "--", ""}, kRootCommands + ":4\n", kNoFileComp},
    Case{"RootAfterArgument", {"__complete", "--", "-x", ""}, ":0\n", kDefault}),
    testsupport::CaseNameField());

INSTANTIATE_TEST_SUITE_P(HelpCommand, Request, testing::Values(
    Case{"Empty", {"__complete", "help", ""}, kRootCommands + ":4\n", kNoFileComp},
    Case{"Prefix", {"__complete", "help", "in"}, "instance\tPerform actions on specific instances.\n:4\n",
         kNoFileComp},
    Case{"NoDescAlias", {"__completeNoDesc", "help", "c"}, "completion\n:4\n", kNoFileComp},
    Case{"Group", {"__complete", "help", "instance", ""},
         "register\tRegister an instance with a controller and assign its initial backup policy.\n:4\n",
         kNoFileComp},
    Case{"Completion", {"__complete", "help", "completion", ""}, kShells + ":4\n", kNoFileComp},
    Case{"Leaf", {"__complete", "help", "instance", "register", ""}, ":4\n", kNoFileComp},
    Case{"UnknownTopic", {"__complete", "help", "bogus", ""}, ":4\n", kNoFileComp},
    Case{"Dash", {"__complete", "help", "-"}, "--help\thelp for help\n-h\thelp for help\n:4\n", kNoFileComp}),
    testsupport::CaseNameField());

INSTANTIATE_TEST_SUITE_P(CompletionCommand, Request, testing::Values(
    Case{"Shells", {"__complete", "completion", ""}, kShells + ":4\n", kNoFileComp},
    Case{"ShellPrefix", {"__complete", "completion", "p"},
         "powershell\tGenerate the autocompletion script for powershell\n:4\n", kNoFileComp},
    Case{"Dash", {"__complete", "completion", "-"},
         "--help\thelp for completion\n-h\thelp for completion\n:4\n", kNoFileComp},
    Case{"ShellTakesNothing", {"__complete", "completion", "bash", ""}, ":4\n", kNoFileComp},
    Case{"ShellFlags", {"__complete", "completion", "zsh", "-"},
         "--help\thelp for zsh\n-h\thelp for zsh\n--no-descriptions\tdisable completion descriptions\n:4\n",
         kNoFileComp},
    Case{"ShellFlagGiven", {"__complete", "completion", "fish", "--no-descriptions", "-"},
         "--help\thelp for fish\n-h\thelp for fish\n:4\n", kNoFileComp},
    Case{"ShellFlagAssignment", {"__complete", "completion", "bash", "--no-descriptions="}, ":0\n",
         kDefault}),
    testsupport::CaseNameField());

// A request needs at least the word being completed.
TEST(Request, WithoutWordsIsAnError) {
  const std::string usage =
      "Usage:\n"
      "  hov __complete [command-line]\n"
      "\n"
      "Aliases:\n"
      "  __complete, __completeNoDesc\n"
      "\n"
      "Flags:\n"
      "  -h, --help   help for __complete\n"
      "\n";
  for (const char* name : {"__complete", "__completeNoDesc"}) {
    auto result = runProgram(hovBinary(), {name});
    EXPECT_EQ(result.out, "") << name;
    EXPECT_EQ(result.err, "Error: requires at least 1 arg(s), only received 0\n" + usage) << name;
    EXPECT_EQ(result.status, 1) << name;
  }
}

// The request command exists only in a run that targets it: `help` cannot find it.
TEST(Request, IsTakenOutWhenTheRunDoesNotTargetIt) {
  auto result = runProgram(hovBinary(), {"help", "__complete"});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), "Unknown help topic [`__complete`]\n");
  EXPECT_EQ(result.status, 0);
}

class DebugFile : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/hov-completion-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
    ::umask(022);
  }
  void TearDown() override {
    std::remove((directory_ + "/debug.log").c_str());
    ::rmdir(directory_.c_str());
  }

  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string directory_;
};

TEST_F(DebugFile, ErrorsAreAppendedToAFileCreatedWithMode0644) {
  const std::string path = directory_ + "/debug.log";
  ProgramOptions options;
  options.env = cleanEnvironment({{"BASH_COMP_DEBUG_FILE", path}});

  auto first = runProgram(hovBinary(), {"__complete", "bogus", ""}, options);
  EXPECT_EQ(first.out, ":0\n");
  EXPECT_EQ(first.err, failed("unable to find a command for arguments: [bogus]"));
  EXPECT_EQ(first.status, 0);

  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  EXPECT_EQ(contents(path), "[Debug] [Error] unable to find a command for arguments: [bogus]\n");

  // A request without error adds nothing; the next error is appended.
  runProgram(hovBinary(), {"__complete", ""}, options);
  runProgram(hovBinary(), registerWith({"--bogus=x"}), options);
  EXPECT_EQ(contents(path),
            "[Debug] [Error] unable to find a command for arguments: [bogus]\n"
            "[Debug] [Error] Subcommand 'register' does not support flag 'bogus'\n");
}

TEST_F(DebugFile, UnopenableFileIsSkipped) {
  ProgramOptions options;
  options.env = cleanEnvironment({{"BASH_COMP_DEBUG_FILE", directory_ + "/missing/debug.log"}});
  auto result = runProgram(hovBinary(), {"__complete", "bogus", ""}, options);
  EXPECT_EQ(result.out, ":0\n");
  EXPECT_EQ(result.err, failed("unable to find a command for arguments: [bogus]"));
  EXPECT_EQ(result.status, 0);
}

}  // namespace
