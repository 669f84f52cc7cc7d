/*
 * Checks the integer and truth-value readers with tables of texts, comparing the stored value on
 * success and the reason on refusal. Integer refusals fall into two groups, malformed text and
 * well-formed text that does not fit in 64 signed bits, told apart by the end of the message. A
 * last integer test compares the reader with std::from_chars on generated decimals.
 */
#include "cli/number_value.h"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <random>
#include <string>

namespace cli {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(ParseInt64, ReadsSignsBasePrefixesAndUnderscores) {
  // The base prefix comes after the sign, so "-010" is octal and gives -8. The magnitude
  // 0x8000000000000000 fits only with a minus sign, where it is kMin. The long row of zeros ending
  // in 1 shows that the range is judged by value and not by the number of digits.
  const struct {
    std::string_view text;
    std::int64_t value;
  } cases[] = {
      {"0", 0},
      {"-0", 0},
      {"1", 1},
      {"+1", 1},
      {"-2", -2},
      {"1000", 1000},
      {"0x10", 16},
      {"0X1f", 31},
      {"-0xA", -10},
      {"0o17", 15},
      {"0O17", 15},
      {"0b101", 5},
      {"0B1", 1},
      {"010", 8},
      {"-010", -8},
      {"00", 0},
      {"1_000", 1000},
      {"1_2_3", 123},
      {"0x_10", 16},
      {"0b_1_0", 2},
      {"0_7", 7},
      {"9223372036854775807", kMax},
      {"-9223372036854775808", kMin},
      {"0x7fffffffffffffff", kMax},
      {"-0x8000000000000000", kMin},
      {"0777777777777777777777", kMax},
      {"-0b1000000000000000000000000000000000000000000000000000000000000000", kMin},
      {"00000000000000000000000000000000000000000001", 1},
  };
  for (const auto& c : cases) {
    // No case expects 42, so a reader that reports success without storing a value fails the
    // second check.
    std::int64_t value = 42;
    EXPECT_EQ(parseInt64(c.text, value), std::nullopt) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(ParseInt64, RefusesMalformedTextAsInvalidSyntax) {
  // A leading "0" selects octal, so "08" and "0_8" fail on the digit 8. The last two texts also
  // hold too large a number: bad syntax must win, so the reader cannot stop at the first overflow.
  const std::string_view cases[] = {
      "",
      "+",
      "-",
      "08",
      "09",
      "0_8",
      "1__0",
      "_1",
      "1_",
      "-_1",
      "0_",
      "0x",
      "0x_",
      "0x__1",
      "0x1_",
      "0b",
      "0o",
      "0b2",
      "0o8",
      "0xg",
      "abc",
      " 1",
      "1 ",
      "1.0",
      "1e3",
      "--1",
      "+-1",
      "0_x10",
      "\xd9\xa1",
      "99999999999999999999_",  // too large as well, but malformed first
      "99999999999999999999x",
  };
  for (const auto text : cases) {
    std::int64_t value = 0;
    const Error error = parseInt64(text, value);
    // The check below dereferences the error, so a missing one has to end the test here.
    ASSERT_TRUE(error.has_value()) << text;
    EXPECT_TRUE(error->ends_with(": invalid syntax")) << *error;
  }
}

TEST(ParseInt64, RefusesNumbersOutsideTheRange) {
  // The hexadecimal pair lies just past each end: 0x8000000000000000 is kMax + 1, and
  // -0x8000000000000001 is kMin - 1.
  const std::string_view cases[] = {
      "9223372036854775808",
      "-9223372036854775809",
      "99999999999999999999",
      "+99999999999999999999",
      "0x8000000000000000",
      "-0x8000000000000001",
      "0xffffffffffffffffffff",
      "01000000000000000000000",
      "0b10000000000000000000000000000000000000000000000000000000000000000",
      "1_000_000_000_000_000_000_000",
  };
  for (const auto text : cases) {
    std::int64_t value = 0;
    const Error error = parseInt64(text, value);
    ASSERT_TRUE(error.has_value()) << text;
    EXPECT_TRUE(error->ends_with(": value out of range")) << *error;
  }
}

TEST(ParseInt64, ErrorTextQuotesTheValue) {
  std::int64_t value = 0;
  EXPECT_EQ(parseInt64("abc", value), "parseInt: parsing \"abc\": invalid syntax");
  EXPECT_EQ(parseInt64("", value), "parseInt: parsing \"\": invalid syntax");
  EXPECT_EQ(parseInt64("a\"\x01", value), "parseInt: parsing \"a\\\"\\x01\": invalid syntax");
  EXPECT_EQ(parseInt64("99999999999999999999", value),
            "parseInt: parsing \"99999999999999999999\": value out of range");
}

TEST(ParseInt64, AgreesWithTheStandardReaderOnPlainDecimals) {
  // The fixed seed gives the same texts on each run. The first digit is 1 to 9, since a leading 0
  // would mean octal here but not to from_chars, and only "-" is used as a sign because from_chars
  // takes no "+". With 0 to 20 more digits, texts fall on both sides of the 19-digit limit.
  std::mt19937_64 random(777);
  for (int round = 0; round < 20000; ++round) {
    std::string text = random() % 2 ? "-" : "";
    text += static_cast<char>('1' + random() % 9);
    const int length = static_cast<int>(random() % 21);
    for (int i = 0; i < length; ++i) text += static_cast<char>('0' + random() % 10);

    std::int64_t expected = 0;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), expected);
    std::int64_t value = 0;
    const Error error = parseInt64(text, value);
    if (code == std::errc{}) {
      ASSERT_EQ(error, std::nullopt) << text;
      ASSERT_EQ(value, expected) << text;
    } else {
      ASSERT_EQ(code, std::errc::result_out_of_range) << text;
      ASSERT_TRUE(error.has_value() && error->ends_with("value out of range")) << text;
    }
  }
}

TEST(ParseBool, ReadsTheTruthWords) {
  const struct {
    std::string_view text;
    bool value;
  } cases[] = {
      {"1", true},    {"t", true},      {"T", true},      {"TRUE", true},
      {"true", true}, {"True", true},   {"0", false},     {"f", false},
      {"F", false},   {"FALSE", false}, {"false", false}, {"False", false},
  };
  for (const auto& c : cases) {
    // Starting from the opposite truth shows that the reader really stores its result.
    bool value = !c.value;
    EXPECT_EQ(parseBool(c.text, value), std::nullopt) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(ParseBool, RefusesAnythingElse) {
  for (const std::string_view text :
       {"", "maybe", "yes", "no", "tRUE", "TrUe", " true", "2", "+1"}) {
    bool value = false;
    // The expected text can add plain quotation marks because none of these words holds a
    // character that quoting would escape.
    EXPECT_EQ(parseBool(text, value),
              "parseBool: parsing \"" + std::string(text) + "\": invalid syntax");
  }
}

}  // namespace
}  // namespace cli
