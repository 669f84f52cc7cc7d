/*
 * Fixes the exact output of the roff helpers: the escapes, the guard at the start of a line, and
 * the 80-byte limit, which counts bytes after escaping.
 */
#include "roff.h"

#include <gtest/gtest.h>

#include <sstream>

namespace manpages {
namespace {

TEST(Roff, EscapesWhatRoffWouldReadAsMarkup) {
  struct Case {
    std::string text, escaped;
  };
  // In the last row 0xE2 announces three bytes but two remain, so it and the byte after it each
  // become U+FFFD.
  const Case cases[] = {
      {"plain text", "plain text"},
      {"--no-descriptions", "\\-\\-no\\-descriptions"},
      {"a\\b", "a\\eb"},
      {"\xe2\x96\x88\xe2\x95\x97", "\\[u2588]\\[u2557]"},  // box drawing, three bytes each
      {"caf\xc3\xa9", "caf\\[u00E9]"},
      {"\xf0\x9f\x98\x80", "\\[u1F600]"},
      {"cut \xe2\x96", "cut \\[uFFFD]\\[uFFFD]"},  // a sequence cut short
  };
  for (const Case& c : cases) EXPECT_EQ(escape(c.text), c.escaped) << c.text;
}

TEST(Roff, TextLinesNeverStartAControlLineNorEndInBlanks) {
  EXPECT_EQ(textLine(".hidden"), "\\&.hidden");
  EXPECT_EQ(textLine("'quoted'"), "\\&'quoted'");
  EXPECT_EQ(textLine("ends in blanks \t "), "ends in blanks");
  EXPECT_EQ(textLine("  kept indent"), "  kept indent");
}

TEST(Roff, FilledLinesStayWithinEightyBytes) {
  std::string text;
  // Each hyphen grows to two bytes, so the 60 words take 470 bytes without blanks and need several
  // lines.
  for (int i = 0; i < 60; ++i) text += "word-" + std::to_string(i) + " ";
  text += std::string(120, 'x');  // a word longer than a line stays whole
  std::istringstream lines(filledLines(text));
  std::string line, rejoined;
  int count = 0;
  for (; std::getline(lines, line); ++count) {
    if (line.size() > 80) {
      EXPECT_EQ(line, std::string(120, 'x'));
    }
    rejoined += (rejoined.empty() ? "" : " ") + line;
  }
  // Also keeps the next check from passing on empty output, since that compares only as many bytes
  // as were rejoined.
  EXPECT_GT(count, 5);
  EXPECT_EQ(rejoined, escape(text.substr(0, text.size())).substr(0, rejoined.size()));
  // A line feed in the input separates words like a blank, and a dot inside a line needs no guard.
  EXPECT_EQ(filledLines("one\nline . two"), "one line . two\n");
  EXPECT_EQ(filledLines(""), "");
}

}  // namespace
}  // namespace manpages
