// Completion requests as the shell scripts send them: argv -> the exact answer on standard
// output, the exact trace on standard error, and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "golden_case.h"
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
      {"HOV_COMPLETION_DESCRIPTIONS", std::nullopt},
      {"CMDLINE_COMPLETION_DESCRIPTIONS", std::nullopt},
      {"HOV_ACTIVE_HELP", std::nullopt},
      {"CMDLINE_ACTIVE_HELP", std::nullopt},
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

std::string failed(const std::string& error) {
  return "[Debug] [Error] " + error + "\n" + kDefault;
}

const std::string kRootCommands =
    "completion\tGenerate the autocompletion script for the specified shell\n"
    "help\tHelp about any command\n"
    "instance\tPerform actions on specific instances.\n";
const std::string kRootCommandsBare = "completion\nhelp\ninstance\n";

const std::string kAllRegisterFlags =
    "--controller\tIPV4 of the central server.\n-C\tIPV4 of the central server.\n"
    "--copies\tNumber of copies to hold.\n-c\tNumber of copies to hold.\n"
    "--freq\tCron interval for backups.\n-f\tCron interval for backups.\n"
    "--hostname\tHostname of the server instance.\n-H\tHostname of the server instance.\n"
    "--tool\tBackup tool.\n-t\tBackup tool.\n";

std::vector<std::string> registerWith(std::vector<std::string> tail) {
  std::vector<std::string> args = {"__complete", "instance", "register"};
  args.insert(args.end(), tail.begin(), tail.end());
  return args;
}

// An answered request succeeds, also when the answer reports an error.
testsupport::GoldenCase request(std::string name, std::vector<std::string> args, std::string out,
                                std::string err, const Environment& changes = {}) {
  return {std::move(name),          std::move(args), std::move(out), std::move(err), 0,
          cleanEnvironment(changes)};
}

class Request : public testsupport::GoldenTable {};

TEST_P(Request, AnswersExactly) { testsupport::expectGolden(GetParam()); }

// The answers themselves are the completion engine's unit table (candidates_test.cpp); here the
// request command meets the process: its words, the answer on standard output, the directive's
// name and the error trace on standard error, the exit status and the environment.
INSTANTIATE_TEST_SUITE_P(
    Wiring, Request,
    testing::Values(
        request("RootCommands", {"__complete", ""}, kRootCommands + ":4\n", kNoFileComp),
        request("RegisterFlags", registerWith({""}), kAllRegisterFlags + ":0\n", kDefault),
        // The word is completed, not obeyed: the request command takes its words unparsed.
        request("LongHelpWord", {"__complete", "--help"}, "--help\thelp for hov\n:4\n",
                kNoFileComp),
        request("UnknownCommand", {"__complete", "bogus", ""}, ":0\n",
                failed("unable to find a command for arguments: [bogus]")),
        request("NoDescAlias", {"__completeNoDesc", ""}, kRootCommandsBare + ":4\n", kNoFileComp),
        request("DescriptionsOff", {"__complete", ""}, kRootCommandsBare + ":4\n", kNoFileComp,
                {{"HOV_COMPLETION_DESCRIPTIONS", "false"}}),
        request("LayerDescriptionsOff", {"__complete", ""}, kRootCommandsBare + ":4\n", kNoFileComp,
                {{"CMDLINE_COMPLETION_DESCRIPTIONS", "0"}})),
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
