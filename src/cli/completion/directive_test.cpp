/*
 * Runs directiveName over one table of values: zero, single bits, sums of bits, and numbers past
 * the six known bits.
 */
#include "cli/completion/directive.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

TEST(DirectiveName, NamesEachSetBitInAscendingOrder) {
  // The sums show the order of the names: 36 is 4 + 32, so NoFileComp comes first. 100 is 64 + 32
  // + 4 and still gives just the error text, without naming its known bits.
  const struct {
    int directive;
    const char* name;
  } cases[] = {
      {0, "ShellCompDirectiveDefault"},
      {1, "ShellCompDirectiveError"},
      {2, "ShellCompDirectiveNoSpace"},
      {4, "ShellCompDirectiveNoFileComp"},
      {8, "ShellCompDirectiveFilterFileExt"},
      {16, "ShellCompDirectiveFilterDirs"},
      {32, "ShellCompDirectiveKeepOrder"},
      {6, "ShellCompDirectiveNoSpace, ShellCompDirectiveNoFileComp"},
      {36, "ShellCompDirectiveNoFileComp, ShellCompDirectiveKeepOrder"},
      {63,
       "ShellCompDirectiveError, ShellCompDirectiveNoSpace, ShellCompDirectiveNoFileComp, "
       "ShellCompDirectiveFilterFileExt, ShellCompDirectiveFilterDirs, "
       "ShellCompDirectiveKeepOrder"},
      {64, "ERROR: unexpected ShellCompDirective value: 64"},
      {100, "ERROR: unexpected ShellCompDirective value: 100"},
  };
  for (const auto& c : cases) EXPECT_EQ(directiveName(c.directive), c.name) << c.directive;
}

}  // namespace
}  // namespace cli
