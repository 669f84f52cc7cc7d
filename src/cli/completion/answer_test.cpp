/*
 * Pins down the variable names, the precedence of the settings, the cleaning of a candidate and
 * the exact bytes of an answer. Most tests are tables whose loops use EXPECT, so one failing row
 * does not hide the rest. optionsFor replaces the process environment with a map, which keeps the
 * results independent of the machine that runs them.
 */
#include "cli/completion/answer.h"

#include <gtest/gtest.h>

#include <map>

namespace cli {
namespace {

TEST(ProgramEnvironmentName, UpperCasesAndReplacesOtherCharacters) {
  EXPECT_EQ(programEnvironmentName("hov", "ACTIVE_HELP"), "HOV_ACTIVE_HELP");
  EXPECT_EQ(programEnvironmentName("hov", "COMPLETION_DESCRIPTIONS"),
            "HOV_COMPLETION_DESCRIPTIONS");
  // The dash and the dot each become an underscore, while the digit passes through.
  EXPECT_EQ(programEnvironmentName("my-tool.v2", "ACTIVE_HELP"), "MY_TOOL_V2_ACTIVE_HELP");
  EXPECT_EQ(programEnvironmentName("Tool_9", "X"), "TOOL_9_X");
  // Two of the three underscores stand for the two bytes of the letter; the third is the separator
  // before the suffix.
  EXPECT_EQ(programEnvironmentName("h\xc3\xa9", "X"), "H___X");  // each byte of é replaced
}

using Environment = std::map<std::string, std::string>;

// The program name is fixed to "hov", so the tables have to spell its variables with the HOV_
// prefix. The lambda may capture by reference because answerOptions calls it only before
// returning.
AnswerOptions optionsFor(const Environment& environment, bool noDescAlias = false) {
  return answerOptions("hov", noDescAlias,
                       [&](const std::string& name) -> std::optional<std::string> {
                         auto found = environment.find(name);
                         // An absent key gives no value, while a key set to "" gives an empty
                         // string, so the tables can tell unset from set but empty.
                         if (found == environment.end()) return std::nullopt;
                         return found->second;
                       });
}

// The row with the alias and a variable of "true" shows that the alias decides before any variable
// is read. The "fAlse" row shows that the false words are matched exactly, not without regard to
// case.
TEST(AnswerOptions, DescriptionsFollowAliasThenProgramThenLayerVariable) {
  const struct {
    Environment environment;
    bool alias;
    bool descriptions;
  } cases[] = {
      {{}, false, true},
      {{}, true, false},
      {{{"HOV_COMPLETION_DESCRIPTIONS", "true"}}, true, false},
      {{{"HOV_COMPLETION_DESCRIPTIONS", "false"}}, false, false},
      {{{"HOV_COMPLETION_DESCRIPTIONS", "0"}}, false, false},
      {{{"HOV_COMPLETION_DESCRIPTIONS", "f"}}, false, false},
      {{{"HOV_COMPLETION_DESCRIPTIONS", "F"}}, false, false},
      {{{"HOV_COMPLETION_DESCRIPTIONS", "FALSE"}}, false, false},
      {{{"HOV_COMPLETION_DESCRIPTIONS", "False"}}, false, false},
      {{{"HOV_COMPLETION_DESCRIPTIONS", "fAlse"}}, false, true},
      {{{"HOV_COMPLETION_DESCRIPTIONS", "no"}}, false, true},
      {{{"HOV_COMPLETION_DESCRIPTIONS", "1"}}, false, true},
      {{{"CMDLINE_COMPLETION_DESCRIPTIONS", "false"}}, false, false},
      // The program's own setting wins over the layer-wide one, unless it is empty.
      {{{"HOV_COMPLETION_DESCRIPTIONS", "true"}, {"CMDLINE_COMPLETION_DESCRIPTIONS", "false"}},
       false,
       true},
      {{{"HOV_COMPLETION_DESCRIPTIONS", ""}, {"CMDLINE_COMPLETION_DESCRIPTIONS", "false"}},
       false,
       false},
      {{{"HOV_COMPLETION_DESCRIPTIONS", "false"}, {"CMDLINE_COMPLETION_DESCRIPTIONS", "true"}},
       false,
       false},
  };
  for (const auto& c : cases) {
    // PrintToString is needed for the message because a map has no stream operator of its own.
    EXPECT_EQ(optionsFor(c.environment, c.alias).descriptions, c.descriptions)
        << ::testing::PrintToString(c.environment) << " alias " << c.alias;
  }
}

// Either variable can turn the messages off, but neither can turn them back on: a layer value of
// "1" merely passes the decision to the program's variable, and its "0" still counts.
TEST(AnswerOptions, ActiveHelpOffOnlyForExactlyZero) {
  const struct {
    Environment environment;
    bool activeHelp;
  } cases[] = {
      {{}, true},
      {{{"HOV_ACTIVE_HELP", "0"}}, false},
      {{{"HOV_ACTIVE_HELP", "false"}}, true},
      {{{"HOV_ACTIVE_HELP", ""}}, true},
      {{{"CMDLINE_ACTIVE_HELP", "0"}}, false},
      {{{"CMDLINE_ACTIVE_HELP", "0"}, {"HOV_ACTIVE_HELP", "1"}}, false},
      {{{"CMDLINE_ACTIVE_HELP", "1"}, {"HOV_ACTIVE_HELP", "0"}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(optionsFor(c.environment).activeHelp, c.activeHelp)
        << ::testing::PrintToString(c.environment);
  }
}

TEST(CleanCandidate, CutsDescriptionsLineFeedsAndSurroundingSpace) {
  // The braces fill descriptions first and activeHelp second, so AnswerOptions{true, false} in the
  // table keeps descriptions and drops only the messages.
  const AnswerOptions all{true, true};
  const AnswerOptions bare{false, false};
  const struct {
    const char* candidate;
    AnswerOptions options;
    // No value means the candidate is dropped; "" means it stays as an empty line.
    std::optional<std::string> line;
  } cases[] = {
      {"help\tHelp about any command", all, "help\tHelp about any command"},
      {"help\tHelp about any command", bare, "help"},
      {"a\tb\tc", bare, "a"},
      {"a\tfirst line\nsecond line", all, "a\tfirst line"},
      {"  padded\t \t", all, "padded"},
      {"  padded\tdesc  ", bare, "padded"},
      {"\xc2\xa0nbsp\xe2\x80\x83", all, "nbsp"},  // Unicode spaces are trimmed too
      {"\tonly description", bare, ""},
      {"", all, ""},
      {"_activeHelp_ read this", all, "_activeHelp_ read this"},
      {"_activeHelp_ read this", bare, std::nullopt},
      {"_activeHelp_ read this", AnswerOptions{true, false}, std::nullopt},
      {"_activeHelp_", bare, "_activeHelp_"},  // without its space it is no marker
  };
  // In the "padded" row with descriptions on, the tabs go as surrounding white space, so no empty
  // description is left behind.
  for (const auto& c : cases)
    EXPECT_EQ(cleanCandidate(c.candidate, c.options), c.line) << c.candidate;
}

TEST(FormatAnswer, OneLinePerCandidateThenTheDirective) {
  // The third candidate holds a line feed and must come out as the single line "x", or "y" would
  // look like a candidate of its own.
  Completions completions{{"completion\tGenerate", "_activeHelp_ hint", "x\ny"}, 36};
  EXPECT_EQ(formatAnswer(completions, {true, true}),
            "completion\tGenerate\n_activeHelp_ hint\nx\n:36\n");
  // The hint disappears without leaving a blank line, and the directive is unchanged by the
  // options.
  EXPECT_EQ(formatAnswer(completions, {false, false}), "completion\nx\n:36\n");
  // The empty braces give no candidates and the default directive 0, and the directive line is
  // still written.
  EXPECT_EQ(formatAnswer({}, {true, true}), ":0\n");
}

}  // namespace
}  // namespace cli
