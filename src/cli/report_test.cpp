/*
 * Compares the complete text of reportText for each kind of failure, then the suggestions that
 * follow an unknown command. Nothing is written to standard error, because report itself is not
 * called.
 */
#include "cli/report.h"

#include <gtest/gtest.h>

#include "cli/command.h"
#include "cli/help.h"
#include "cli/invocation.h"
#include "cli/test_tree.h"

namespace cli {
namespace {

// Passed for every kind, so the exact comparisons also show that only fatal texts contain the
// time.
constexpr std::string_view kTime = "2024/01/02 03:04:05";

TEST(Report, EachKindHasItsOwnForm) {
  testing::TestTree tree;
  struct Case {
    const char* name;
    Failure failure;
    std::string text;
  };
  // The usage row builds its expected text with usageBlock, so it checks the lines around the
  // block and not the block's content. The fatal rows show that a line feed is added only when the
  // last character is not one already.
  const Case cases[] = {
      {"an unknown command points to the help of the command reached",
       unknownCommand(tree.root, "x"),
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
      {"the launch notice is written as it is",
       {Failure::Kind::LaunchNotice, "Notice.\n\nMore.\n"},
       "Notice.\n\nMore.\n"},
      {"a fault of the program says so", internalError("flag accessed but not defined: x"),
       "internal error: flag accessed but not defined: x\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(reportText(c.failure, kTime), c.text) << c.name;
}

// The message of a word that names no command, and the available commands close to it.
TEST(Report, UnknownCommandSuggestsCloseNames) {
  testing::TestTree tree;
  CommandNode other;  // a second available command, so that suggestions have a choice
  other.use = "completion";
  other.action = [](const Invocation&) -> std::optional<Failure> { return {}; };
  addChild(tree.root, other);
  CommandNode hidden;  // resolvable, never suggested
  hidden.use = "instances";
  hidden.hidden = true;
  hidden.action = other.action;
  addChild(tree.root, hidden);
  CommandNode help;  // the layer's help command, known by its role: never suggested
  help.use = "help [command]";
  help.role = CommandRole::Help;
  help.action = other.action;
  addChild(tree.root, help);

  const std::string didYouMean = "\n\nDid you mean this?\n";
  // "instanse" is also close to the hidden "instances", and "hel" begins "help", yet neither of
  // those names may appear. "INSTANCE" shows that case is ignored, and "inst" and "c" that the
  // start of a name is enough. The word with a quotation mark must come out escaped.
  const struct {
    std::string word;
    std::string message;
  } cases[] = {
      {"foo", "unknown command \"foo\" for \"hov\""},
      {"instanse", "unknown command \"instanse\" for \"hov\"" + didYouMean + "\tinstance\n"},
      {"INSTANCE", "unknown command \"INSTANCE\" for \"hov\"" + didYouMean + "\tinstance\n"},
      {"inst", "unknown command \"inst\" for \"hov\"" + didYouMean + "\tinstance\n"},
      {"c", "unknown command \"c\" for \"hov\"" + didYouMean + "\tcompletion\n"},
      {"i\"x", "unknown command \"i\\\"x\" for \"hov\""},
      {"register", "unknown command \"register\" for \"hov\""},
      {"hel", "unknown command \"hel\" for \"hov\""},
  };
  for (const auto& c : cases) {
    // The prefix and the closing hint are the same for each word, so the rows give only the part
    // between them.
    EXPECT_EQ(reportText(unknownCommand(tree.root, c.word), kTime),
              "Error: " + c.message + "\nRun 'hov --help' for usage.\n")
        << c.word;
  }
}

}  // namespace
}  // namespace cli
