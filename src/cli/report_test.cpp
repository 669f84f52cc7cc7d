#include "cli/report.h"

#include <gtest/gtest.h>

#include "cli/command.h"
#include "cli/help.h"
#include "cli/test_tree.h"

namespace cli {
namespace {

constexpr std::string_view kTime = "2024/01/02 03:04:05";

TEST(Report, EachKindHasItsOwnForm) {
  testing::TestTree tree;
  struct Case {
    const char* name;
    Failure failure;
    std::string text;
  };
  const Case cases[] = {
      {"an unknown command points to the help of the command reached",
       {Failure::Kind::UnknownCommand, "unknown command \"x\" for \"hov\"", &tree.root},
       "Error: unknown command \"x\" for \"hov\"\nRun 'hov --help' for usage.\n"},
      {"a command-line error shows the usage of the command that ran",
       {Failure::Kind::Usage, "required flag(s) \"tool\" not set", &tree.leaf},
       "Error: required flag(s) \"tool\" not set\n" + usageBlock(tree.leaf, HelpFlag::With) + "\n"},
      {"a fatal message gets the time and a line feed", fatalError("boom"),
       "2024/01/02 03:04:05 boom\n"},
      {"a fatal message ending with a line feed gets none", fatalError("boom\n"),
       "2024/01/02 03:04:05 boom\n"},
      {"a fatal message keeps its line feeds", fatalError("a\nb\n\n"),
       "2024/01/02 03:04:05 a\nb\n\n"},
      {"an empty fatal message", fatalError(""), "2024/01/02 03:04:05 \n"},
      {"the launch notice is written as it is", {Failure::Kind::LaunchNotice, "Notice.\n\nMore.\n"},
       "Notice.\n\nMore.\n"},
      {"a fault of the program says so", internalError("flag accessed but not defined: x"),
       "internal error: flag accessed but not defined: x\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(reportText(c.failure, kTime), c.text) << c.name;
}

}  // namespace
}  // namespace cli
