/*
 * Compares the whole roff output of descriptionRoff for small texts, one per layout or separator
 * case, so a changed macro or line end fails.
 */
#include "description.h"

#include <gtest/gtest.h>

namespace manpages {
namespace {

TEST(Description, EachParagraphKeepsItsLayout) {
  struct Case {
    const char* name;
    std::string text, roff;
  };
  // In the banner row the two blanks inside the first line, or the one that opens the second,
  // would each be enough to keep the lines unfilled.
  const Case cases[] = {
      {"prose is filled, the first paragraph without a macro",
       "Help provides help.\nSimply type it.\n", "Help provides help. Simply type it.\n"},
      {"paragraphs after the first open with .PP", "One.\n\nTwo.\n", "One.\n.PP\nTwo.\n"},
      {"a tab-indented line is a command line to type",
       "Load it:\n\n\tsource <(hov completion bash)\n",
       "Load it:\n.PP\n.RS 4\n.EX\nsource <(hov completion bash)\n.EE\n.RE\n"},
      {"lines aligned by hand keep their blanks", "\xe2\x96\x88  \xe2\x96\x88\n \xe2\x96\x88\n",
       ".nf\n\\[u2588]  \\[u2588]\n \\[u2588]\n.fi\n"},
      {"blank lines around and between are only separators", " \n\nA.\n\n\n\nB.\n  \n",
       "A.\n.PP\nB.\n"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(descriptionRoff(c.text), c.roff) << c.name;
}

}  // namespace
}  // namespace manpages
