/*
 * Checks how resolve walks a list of words down a small tree, "hov" with "instance" and "register"
 * beneath it. One parameterized test runs a table of word lists and compares the refused word, the
 * path reached and the words left over. Two separate tests change the tree before resolving, to
 * cover aliases and hidden commands. Each test builds its own tree, so such changes don't carry
 * over, and no action runs because the tests stop at the Resolution.
 */
#include "cli/resolve.h"

#include <gtest/gtest.h>

#include "cli/test_tree.h"
#include "test_names.h"

namespace cli {
namespace {

struct ResolveCase {
  std::vector<std::string> words;
  std::string chosen;  // command path
  std::vector<std::string> remaining;
  std::string unmatched = {};  // the word the root refuses; empty: the words resolve
};

// googletest finds this by argument-dependent lookup when it prints a failing parameter, so it
// must stay in ResolveCase's namespace. The quotes keep an empty word visible as ''.
void PrintTo(const ResolveCase& c, std::ostream* os) {
  for (const std::string& word : c.words) *os << " '" << word << "'";
}

class ResolveTable : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTable, ChoosesCommandAndLeavesWords) {
  const ResolveCase& c = GetParam();
  testing::TestTree tree;
  Resolution result = resolve(tree.root, c.words);
  EXPECT_EQ(result.unmatched.value_or(""), c.unmatched);
  // The line above reads "no unmatched word" and "an empty unmatched word" alike; this one tells
  // them apart.
  EXPECT_EQ(result.failed(), !c.unmatched.empty());
  // Has to be an ASSERT: the next line dereferences the pointer.
  ASSERT_NE(result.command, nullptr);
  EXPECT_EQ(result.command->path(), c.chosen);
  EXPECT_EQ(result.remaining, c.remaining);
}

using W = std::vector<std::string>;

// In "--help instance register" the flag isn't known yet and hides "instance", so "register" is
// the first candidate; the root has no such child and refuses it. Below the root an unknown word
// is no failure: "instance foo register" stops at "instance" and leaves "foo" in the remaining
// words.
INSTANTIATE_TEST_SUITE_P(
    Walk, ResolveTable,
    ::testing::ValuesIn(std::vector<ResolveCase>{
        ResolveCase{{}, "hov", {}},
        ResolveCase{{"instance", "register", "-H", "w"}, "hov instance register", {"-H", "w"}},
        // Flags before command names take the next word as their value while resolving.
        ResolveCase{
            {"-H", "web1", "instance", "register"}, "hov instance register", {"-H", "web1"}},
        ResolveCase{
            {"instance", "-H", "web1", "register"}, "hov instance register", {"-H", "web1"}},
        ResolveCase{
            {"instance", "--copies=2", "register"}, "hov instance register", {"--copies=2"}},
        ResolveCase{{"instance", "-c", "register"}, "hov instance", {"-c", "register"}},
        ResolveCase{{"instance", "-cc", "register"}, "hov instance register", {"-cc"}},
        ResolveCase{{"instance", "foo", "register"}, "hov instance", {"foo", "register"}},
        ResolveCase{{"instance", "register", "-c", "instance"},
                    "hov instance register",
                    {"-c", "instance"}},
        ResolveCase{{"--", "instance"}, "hov", {"--", "instance"}},
        ResolveCase{{"", "-", "instance"}, "hov instance", {"", "-"}},
        ResolveCase{{"-h", "instance"}, "hov", {"-h", "instance"}},
        ResolveCase{{"--help"}, "hov", {"--help"}},
        ResolveCase{{"--help", "instance", "register"},
                    "hov",
                    {"--help", "instance", "register"},
                    "register"},
        ResolveCase{{"instanse", "register"}, "hov", {"instanse", "register"}, "instanse"},
        ResolveCase{{"-x", "instance", "foo"}, "hov", {"-x", "instance", "foo"}, "foo"},
        ResolveCase{{"register"}, "hov", {"register"}, "register"}}),
    [](const ::testing::TestParamInfo<ResolveCase>& test) {
      // googletest needs a distinct name for each row, so two rows must not hold the same words.
      return testsupport::nameOfWords(test.param.words);
    });

TEST(Resolve, RecordsCalledAsWordsAndMatchesAliases) {
  testing::TestTree tree;
  tree.leaf.aliases = {"reg"};
  Resolution result = resolve(tree.root, {"instance", "reg"});
  // Compares addresses: the result points at the tree's own node, not at a copy.
  EXPECT_EQ(result.command, &tree.leaf);
  EXPECT_EQ(result.calledAs, (std::vector<std::string>{"hov", "instance", "reg"}));
}

TEST(Resolve, HiddenCommandsResolve) {
  testing::TestTree tree;
  tree.group.hidden = true;
  EXPECT_EQ(resolve(tree.root, {"instance"}).command, &tree.group);
}

}  // namespace
}  // namespace cli
