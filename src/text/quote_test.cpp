#include "text/quote.h"

#include <gtest/gtest.h>

namespace text {
namespace {

struct QuoteCase {
  std::string_view text;
  std::string_view quoted;
};

TEST(Quote, EscapesWhatIsNotPrintable) {
  const QuoteCase cases[] = {
      {"", R"("")"},
      {"abc", R"("abc")"},
      {"a b'c", R"("a b'c")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string_view("\x00\x01\x1f\x7f", 4), R"("\x00\x01\x1f\x7f")"},
      {"h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"e\xcc\x81", "\"e\xcc\x81\""},  // combining mark
      {"\xc2\x85", R"("\u0085")"},     // C1 control
      {"a\xc2\x9b"
       "31m",
       R"("a\u009b31m")"},                              // C1 control sequence introducer
      {"\xc2\xa0|\xe3\x80\x80", R"("\u00a0|\u3000")"},  // spaces other than U+0020
      {"\xc2\xad\xe2\x80\x8b\xef\xbb\xbf", R"("\u00ad\u200b\ufeff")"},  // format characters
      {"/x\xe2\x80\xaegpj.exe", R"("/x\u202egpj.exe")"},                // right-to-left override
      {"\xe2\x81\xa6\xe2\x81\xa9", R"("\u2066\u2069")"},                // isolates
      {"a\xe2\x80\xa8"
       "b\xe2\x80\xa9",
       R"("a\u2028b\u2029")"},                  // line, paragraph separators
      {"\xcd\xb8", R"("\u0378")"},              // unassigned
      {"\xee\x80\x80", R"("\ue000")"},          // private use
      {"\xf3\xb0\x80\x80", R"("\U000f0000")"},  // private use, plane 15
      {"\xf4\x8f\xbf\xbf", R"("\U0010ffff")"},  // noncharacter
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},     // the replacement character itself
      {"a\xff", R"("a\xff")"},                  // invalid byte
      {"\xc3", R"("\xc3")"},                    // truncated sequence
      {"\xe2\x82", R"("\xe2\x82")"},
      {"\xc0\xaf", R"("\xc0\xaf")"},                  // overlong
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},          // surrogate
      {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},  // above U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(quote(c.text), c.quoted) << c.quoted;
}

TEST(QuoteByte, QuotesTheByteAsACodePoint) {
  const struct {
    unsigned char byte;
    std::string_view quoted;
  } cases[] = {
      {'c', "'c'"},          {'3', "'3'"},          {'=', "'='"},          {' ', "' '"},
      {'"', "'\"'"},         {'\'', R"('\'')"},     {'\\', R"('\\')"},     {'\n', R"('\n')"},
      {'\t', R"('\t')"},     {0x00, R"('\x00')"},   {0x1b, R"('\x1b')"},   {0x7f, R"('\x7f')"},
      {0x80, R"('\u0080')"}, {0x9f, R"('\u009f')"}, {0xa0, R"('\u00a0')"}, {0xad, R"('\u00ad')"},
      {0xc3, "'\xc3\x83'"},  {0xe9, "'\xc3\xa9'"},  {0xff, "'\xc3\xbf'"},
  };
  for (const auto& c : cases) EXPECT_EQ(quoteByte(c.byte), c.quoted) << c.quoted;
}

TEST(QuoteTopicWord, BackQuotesUnlessTheWordNeedsEscapes) {
  const QuoteCase cases[] = {
      {"foo", "`foo`"},
      {"", "``"},
      {"a b", "`a b`"},
      {"a\tb", "`a\tb`"},
      {"a\"b\\c", "`a\"b\\c`"},
      {"h\xc3\xa9", "`h\xc3\xa9`"},
      {"\xe2\x80\x8b", "`\xe2\x80\x8b`"},  // not printable, yet no reason to leave back-quotes
      {"a`b", R"("a`b")"},
      {"a\nb", R"("a\nb")"},
      {"\x7f", R"("\x7f")"},
      {"\xc2\x85", R"("\u0085")"},
      {"\xff", R"("\xff")"},
      {"\xef\xbb\xbfx", R"("\ufeffx")"},
      {"x\xef\xbb\xbf", R"("x\ufeff")"},
  };
  for (const auto& c : cases) EXPECT_EQ(quoteTopicWord(c.text), c.quoted) << c.quoted;
}

TEST(EscapeForTerminal, EscapesOnlyWhatATerminalActsOn) {
  const QuoteCase cases[] = {
      {"", ""},
      // Text, line feeds, tabs, quotes and backslashes stay as they are.
      {"Not found", "Not found"},
      {"a\nb\tc\n\n", "a\nb\tc\n\n"},
      {"say \"hi\" \\r", "say \"hi\" \\r"},
      // Printable non-ASCII, spaces other than U+0020 and unassigned code points stay too.
      {"h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x98\x80 e\xcc\x81",
       "h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x98\x80 e\xcc\x81"},
      {"\xc2\xa0\xe3\x80\x80\xcd\xb8\xee\x80\x80", "\xc2\xa0\xe3\x80\x80\xcd\xb8\xee\x80\x80"},
      // A carriage return, backspaces and a bell that would overwrite the line with a fake success.
      {"ok\rFAKE SUCCESS\b\b\a", R"(ok\rFAKE SUCCESS\b\b\a)"},
      // Other C0 controls and DEL.
      {std::string_view("\x00\x01\x0b\x0c\x1f\x7f", 6), R"(\x00\x01\v\f\x1f\x7f)"},
      // Escape sequences that recolour, retitle or clear the screen lose their ESC.
      {"\x1b[31mred\x1b[0m", R"(\x1b[31mred\x1b[0m)"},
      {"\x1b]0;title\x07", R"(\x1b]0;title\a)"},
      {"\x1b[2J", R"(\x1b[2J)"},
      // C1 controls, encoded (U+009B) and as lone bytes (not UTF-8).
      {"a\xc2\x9b"
       "31m\xc2\x85",
       R"(a\u009b31m\u0085)"},
      {"\x9b"
       "31m",
       R"(\x9b31m)"},
      // Bidirectional and other format characters.
      {"/x\xe2\x80\xaegpj.exe", R"(/x\u202egpj.exe)"},
      {"\xe2\x80\x8e\xe2\x80\x8f", R"(\u200e\u200f)"},
      {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", R"(\u2066\u2067\u2068\u2069)"},
      {"\xef\xbb\xbf{}", R"(\ufeff{})"},
      // Line and paragraph separators, which would start a line of their own.
      {"ok\xe2\x80\xa8"
       "FAKE\xe2\x80\xa9"
       "x",
       R"(ok\u2028FAKE\u2029x)"},
      {"\xc2\xad\xe2\x80\x8b\xf3\xa0\x80\x81", R"(\u00ad\u200b\U000e0001)"},
      // Bytes that are not UTF-8.
      {"a\xff", R"(a\xff)"},
      {"\xc3", R"(\xc3)"},
      {"\xc0\xaf", R"(\xc0\xaf)"},
      {"\xed\xa0\x80", R"(\xed\xa0\x80)"},
  };
  for (const QuoteCase& c : cases) EXPECT_EQ(escapeForTerminal(c.text), c.quoted) << quote(c.text);
}

}  // namespace
}  // namespace text
