#include "text/ascii.h"

#include <gtest/gtest.h>

namespace text {
namespace {

// Protocol names compare without ASCII letter case, and only without it: a non-ASCII byte is
// never folded, so "\xc4\xb0" (U+0130) is no "i" here as it is in text::toLower.
TEST(Ascii, LowerCasesOnlyAsciiLetters) {
  EXPECT_EQ(lowerAscii("Content-Type: GZIP"), "content-type: gzip");
  EXPECT_EQ(lowerAscii("@[`{AZaz09"), "@[`{azaz09");
  EXPECT_EQ(lowerAscii("\xc4\xb0\xc3\x84"), "\xc4\xb0\xc3\x84");

  EXPECT_TRUE(startsWithIgnoringCase("HTTPS://host/", "https:"));
  EXPECT_TRUE(startsWithIgnoringCase("https:", "https:"));
  EXPECT_FALSE(startsWithIgnoringCase("https", "https:"));
  EXPECT_FALSE(startsWithIgnoringCase("http://", "https:"));
}

// The bounds of the control characters: NUL to 0x1F and DEL; a blank, the printable bytes and
// UTF-8 are none.
TEST(Ascii, FindsControlCharactersOnly) {
  const struct {
    std::string_view text;
    bool control;
  } cases[] = {
      {"", false},
      {"application/x-www-form-urlencoded", false},
      {"a b ~", false},
      {"caf\xc3\xa9 \xc2\x85", false},
      {std::string_view("a\0b", 3), true},
      {"a\tb", true},
      {"a\r\nX: y", true},
      {"\x1f", true},
      {"\x7f", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hasControlCharacter(c.text), c.control) << testing::PrintToString(c.text);
}

}  // namespace
}  // namespace text
