/*
 * Tables of words check the three readers separately: which words count as flags, which flag a
 * word names, and how an assignment splits. The word is streamed into the checks, so a failure
 * shows the row at fault.
 */
#include "cli/completion/flag_words.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

TEST(FlagWords, TellsFlagWordsFromOtherWords) {
  // "---x" counts because three characters beginning with "--" are enough; the third may be a dash
  // too.
  const struct {
    const char* word;
    bool flag;
  } cases[] = {
      {"--copies", true}, {"--c", true},  {"---x", true}, {"-c", true},  {"-Hweb1", true},
      {"--", false},      {"-", false},   {"", false},    {"c", false},  {"10.0.0.1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isFlagWord(c.word), c.flag) << c.word;
}

TEST(FlagWords, LongWordNamesItsFlagShortGroupItsLastShorthand) {
  // Every word here passes isFlagWord, as flagNamedByWord expects; "---x" loses two dashes and
  // keeps the third in the name.
  const struct {
    const char* word;
    const char* name;
    bool shorthand;
  } cases[] = {
      {"--controller", "controller", false},
      {"---x", "-x", false},
      {"-H", "H", true},
      {"-cH", "H", true},
      {"-Hc", "c", true},
  };
  for (const auto& c : cases) {
    FlagReference reference = flagNamedByWord(c.word);
    EXPECT_EQ(reference.name, c.name) << c.word;
    EXPECT_EQ(reference.isShorthand, c.shorthand) << c.word;
  }
}

TEST(FlagWords, AssignmentSplitsAtTheFirstEquals) {
  // An empty value after "=" is still an assignment, while a missing "=" or a missing leading dash
  // gives none.
  const struct {
    const char* word;
    bool assignment;
    const char* name;
    bool shorthand;
    const char* value;
  } cases[] = {
      {"--freq=0 2 * * *", true, "freq", false, "0 2 * * *"},
      {"--freq=", true, "freq", false, ""},
      {"--tool=a=b", true, "tool", false, "a=b"},
      {"--=x", true, "", false, "x"},
      {"-f=x", true, "f", true, "x"},
      {"-cf=x", true, "f", true, "x"},
      {"-=x", true, "-", true, "x"},
      {"--freq", false, "", false, ""},
      {"-f", false, "", false, ""},
      {"a=b", false, "", false, ""},
      {"", false, "", false, ""},
  };
  for (const auto& c : cases) {
    std::optional<FlagAssignment> found = flagAssignment(c.word);
    ASSERT_EQ(found.has_value(), c.assignment) << c.word;
    // Rows that expect no assignment end here, since `found` is empty and must not be
    // dereferenced.
    if (!found) continue;
    EXPECT_EQ(found->flag.name, c.name) << c.word;
    EXPECT_EQ(found->flag.isShorthand, c.shorthand) << c.word;
    EXPECT_EQ(found->value, c.value) << c.word;
  }
}

}  // namespace
}  // namespace cli
