/*
 * Pins down the word grammar with two tables of literal words. The first checks the class, the
 * split into names and value, and the yes-or-no questions a Word answers; the second checks which
 * flag a flag word names. The words are read without any command or flag definitions, so the
 * results depend on the spelling alone.
 */
#include "cli/word_class.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

constexpr WordClass kEnd = WordClass::EndOfFlags;
constexpr WordClass kLong = WordClass::LongFlag;
constexpr WordClass kShort = WordClass::ShortGroup;
constexpr WordClass kPlain = WordClass::Plain;

TEST(ReadWord, ClassifiesAndSplitsAtTheFirstEquals) {
  const struct {
    std::string_view word;
    WordClass kind;
    std::string_view names;
    // An empty optional means no "=" was there, which differs from an empty value: "--copies"
    // gives none, "--freq=" gives "". Later "=" signs belong to the value, so "--tool=a=b" gives
    // "a=b".
    std::optional<std::string_view> value;
    bool mayNameCommand;
  } cases[] = {
      {"--", kEnd, "", {}, false},
      {"--copies", kLong, "copies", {}, false},
      {"--c", kLong, "c", {}, false},
      {"---x", kLong, "-x", {}, false},
      {"--freq=0 2 * * *", kLong, "freq", "0 2 * * *", false},
      {"--freq=", kLong, "freq", "", false},
      {"--tool=a=b", kLong, "tool", "a=b", false},
      {"--=x", kLong, "", "x", false},
      {"-c", kShort, "c", {}, false},
      {"-Hweb1", kShort, "Hweb1", {}, false},
      {"-cc=5", kShort, "cc", "5", false},
      {"-c=", kShort, "c", "", false},
      {"-=x", kShort, "", "x", false},
      {"-", kPlain, "", {}, false},
      {"", kPlain, "", {}, false},
      {"instance", kPlain, "", {}, true},
      {"a=b", kPlain, "", {}, true},
      {"10.0.0.1", kPlain, "", {}, true},
  };
  for (const auto& c : cases) {
    const Word word = readWord(c.word);
    EXPECT_EQ(word.text, c.word);
    // The streamed word tells which row failed, since the rows share these assertions.
    EXPECT_EQ(word.kind, c.kind) << c.word;
    EXPECT_EQ(word.names, c.names) << c.word;
    EXPECT_EQ(word.value, c.value) << c.word;
    EXPECT_EQ(word.isFlag(), c.kind == kLong || c.kind == kShort) << c.word;
    EXPECT_EQ(word.mayNameCommand(), c.mayNameCommand) << c.word;
    // Every word that begins with a dash, "-" and "--" included, is begun as a flag.
    EXPECT_EQ(word.begunAsFlag(), c.word.starts_with('-')) << c.word;
  }
}

// No flag definitions are consulted, so "-Hc" names 'c' even though "-Hweb1" is a way to write a
// value after 'H'.
TEST(ReadWord, LongWordNamesItsFlagShortGroupItsLastShorthandBeforeEquals) {
  const struct {
    std::string_view word;
    std::string name;
    bool shorthand;
  } cases[] = {
      {"--controller", "controller", false},
      {"--freq=x", "freq", false},
      {"---x", "-x", false},
      {"-H", "H", true},
      {"-cH", "H", true},
      {"-Hc", "c", true},
      {"-cf=x", "f", true},
      {"-f=", "f", true},
      // No shorthand before the "=": the dash itself, which no flag has.
      {"-=x", "-", true},
  };
  for (const auto& c : cases) {
    // The temporary Word is gone after this statement; the reference stays valid because it owns
    // its name as a string.
    const FlagReference reference = readWord(c.word).namedFlag();
    EXPECT_EQ(reference.name, c.name) << c.word;
    EXPECT_EQ(reference.isShorthand, c.shorthand) << c.word;
  }
}

}  // namespace
}  // namespace cli
