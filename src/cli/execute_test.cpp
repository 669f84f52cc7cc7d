#include "cli/execute.h"

#include <gtest/gtest.h>

#include "cli/test_tree.h"
#include "test_names.h"

namespace cli {
namespace {

const std::string kAllMissing =
    "required flag(s) \"controller\", \"copies\", \"freq\", \"hostname\", \"tool\" not set";
const std::vector<std::string> kAllFlags = {"-H",  "web1", "-C", "10.0.0.5", "-t",
                                            "tar", "-c",   "-f", "0 2 * * *"};

std::vector<std::string> allFlagsAnd(std::vector<std::string> tail) {
  std::vector<std::string> words = kAllFlags;
  words.insert(words.end(), tail.begin(), tail.end());
  return words;
}

struct ExecuteCase {
  std::vector<std::string> words;  // after "hov instance register"
  Outcome outcome;
  std::string failure = {};                  // the failure's text, when it failed
  std::vector<std::string> actionArgs = {};  // what the action received, when it ran
};

void PrintTo(const ExecuteCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.words); }

class ExecuteTable : public ::testing::TestWithParam<ExecuteCase> {};

// The order of the steps: a parse error first, then a help request, then the required flags,
// then the action.
TEST_P(ExecuteTable, ParsesAsksForHelpTestsRequiredFlagsAndRuns) {
  const ExecuteCase& c = GetParam();
  testing::TestTree tree;
  const Execution execution = executeCommand(tree.leaf, "register", c.words);
  EXPECT_EQ(execution.outcome, c.outcome);
  EXPECT_EQ(execution.failure.has_value(), c.outcome == Outcome::Failed);
  if (execution.failure) {
    EXPECT_EQ(execution.failure->kind, Failure::Kind::Usage);
    EXPECT_EQ(execution.failure->text, c.failure);
    EXPECT_EQ(execution.failure->command, &tree.leaf);
  }
  EXPECT_EQ(tree.actionCalls, c.outcome == Outcome::ActionRan ? 1 : 0);
  EXPECT_EQ(tree.actionArgs, c.actionArgs);
}

INSTANTIATE_TEST_SUITE_P(
    Register, ExecuteTable,
    ::testing::ValuesIn(std::vector<ExecuteCase>{
        ExecuteCase{{}, Outcome::Failed, kAllMissing},
        // Missing flags are named in byte order of their long names.
        ExecuteCase{{"-H", "web1", "-C", "10.0.0.5"},
                    Outcome::Failed,
                    "required flag(s) \"copies\", \"freq\", \"tool\" not set"},
        // A flag counts as given once assigned, whatever the value.
        ExecuteCase{{"--copies=0", "-H", "", "--controller="},
                    Outcome::Failed,
                    "required flag(s) \"freq\", \"tool\" not set"},
        ExecuteCase{{"--", "-H", "web1"}, Outcome::Failed, kAllMissing},
        // A help flag set to false asks for no help.
        ExecuteCase{{"--help=false"}, Outcome::Failed, kAllMissing},
        // Help wins over missing flags and extra words; a parse error wins over help.
        ExecuteCase{{"-h", "extra"}, Outcome::HelpRequested},
        ExecuteCase{{"--bogus", "-h"}, Outcome::Failed, "unknown flag: --bogus"},
        ExecuteCase{{"-h", "--bogus"}, Outcome::Failed, "unknown flag: --bogus"},
        ExecuteCase{kAllFlags, Outcome::ActionRan},
        ExecuteCase{allFlagsAnd({"x", "--", "-y"}), Outcome::ActionRan, "", {"x", "-y"}},
        ExecuteCase{allFlagsAnd({"-h"}), Outcome::HelpRequested}}),
    [](const ::testing::TestParamInfo<ExecuteCase>& test) {
      return testsupport::nameOfWords(test.param.words);
    });

// A command without an action shows its help whatever its words, once they parse.
TEST(Execute, ACommandWithoutActionShowsItsHelp) {
  testing::TestTree tree;
  EXPECT_EQ(executeCommand(tree.group, "instance", {"foo", "register"}).outcome,
            Outcome::HelpRequested);
  const Execution failed = executeCommand(tree.group, "instance", {"-c", "register"});
  ASSERT_TRUE(failed.failure.has_value());
  EXPECT_EQ(failed.failure->text, "unknown shorthand flag: 'c' in -c");
  EXPECT_EQ(failed.failure->command, &tree.group);
}

// The validators of positional arguments apply after a help request, before the required flags.
TEST(Execute, ValidatorsOfPositionalArguments) {
  testing::TestTree tree;
  tree.leaf.validator = {ArgsValidator::Kind::NoArgs, 0};
  EXPECT_EQ(executeCommand(tree.leaf, "register", {"extra", "more"}).failure->text,
            "unknown command \"extra\" for \"hov instance register\"");
  EXPECT_EQ(executeCommand(tree.leaf, "register", {"extra", "-h"}).outcome, Outcome::HelpRequested);
  tree.leaf.validator = {ArgsValidator::Kind::MinimumArgs, 2};
  EXPECT_EQ(executeCommand(tree.leaf, "register", {"one"}).failure->text,
            "requires at least 2 arg(s), only received 1");
  EXPECT_EQ(executeCommand(tree.leaf, "register", {"one", "two"}).failure->text, kAllMissing);
  EXPECT_EQ(tree.actionCalls, 0);
}

// A command that takes its words unparsed gets every word as an argument, the help words
// included, and no required flag is tested.
TEST(Execute, FlagParsingDisabledHandsOverEveryWord) {
  testing::TestTree tree;
  tree.leaf.flagParsingDisabled = true;
  const Execution execution = executeCommand(tree.leaf, "register", {"--help", "-x", "--"});
  EXPECT_EQ(execution.outcome, Outcome::ActionRan);
  EXPECT_EQ(tree.actionArgs, (std::vector<std::string>{"--help", "-x", "--"}));
}

// An action's failure is the execution's, pointed at the command that ran.
TEST(Execute, TheActionsFailureNamesTheCommand) {
  testing::TestTree tree;
  tree.leaf.action = [](const Invocation& invocation) -> std::optional<Failure> {
    EXPECT_EQ(invocation.calledAs, "reg");
    return fatalError("boom");
  };
  const Execution execution = executeCommand(tree.leaf, "reg", kAllFlags);
  EXPECT_EQ(execution.outcome, Outcome::Failed);
  ASSERT_TRUE(execution.failure.has_value());
  EXPECT_EQ(execution.failure->kind, Failure::Kind::Fatal);
  EXPECT_EQ(execution.failure->command, &tree.leaf);
}

}  // namespace
}  // namespace cli
