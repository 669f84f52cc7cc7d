#include <gtest/gtest.h>

#include "cli/completion/completion.h"
#include "cli/help_command.h"
#include "cli/test_tree.h"

namespace cli {
namespace {

std::vector<std::string> childNames(const CommandNode& command) {
  std::vector<std::string> names;
  for (const CommandNode* child : command.children) names.emplace_back(child->name());
  return names;
}

CommandNode* child(CommandNode& command, std::string_view name) {
  for (CommandNode* c : command.children)
    if (c->name() == name) return c;
  return nullptr;
}

TEST(AddCompletionCommand, AddsTheFourShellsUnderTheRoot) {
  testing::TestTree tree;
  addHelpCommand(tree.root);
  addCompletionCommand(tree.root);
  EXPECT_EQ(childNames(tree.root), (std::vector<std::string>{"instance", "help", "completion"}));

  CommandNode* completion = child(tree.root, "completion");
  ASSERT_NE(completion, nullptr);
  EXPECT_FALSE(completion->runnable());
  EXPECT_EQ(completion->longDescription,
            "Generate the autocompletion script for hov for the specified shell.\n"
            "See each sub-command's help for details on how to use the generated script.\n");
  EXPECT_EQ(childNames(*completion), (std::vector<std::string>{"bash", "zsh", "fish", "powershell"}));
  for (CommandNode* shell : completion->children) {
    EXPECT_TRUE(shell->runnable()) << shell->name();
    EXPECT_EQ(shell->validator.kind, ArgsValidator::Kind::NoArgs) << shell->name();
    EXPECT_EQ(shell->flagsOffUseLine, shell->name() == "bash") << shell->name();
    const FlagSpec* flag = shell->findFlag("no-descriptions");
    ASSERT_NE(flag, nullptr) << shell->name();
    EXPECT_EQ(flag->kind, FlagKind::Bool);
    EXPECT_EQ(flag->shorthand, 0);
    EXPECT_NE(shell->longDescription.find("\t" + std::string("hov completion ") +
                                          std::string(shell->name())),
              std::string::npos)
        << shell->name();
  }
  ASSERT_NE(helpCommand(tree.root), nullptr);
  EXPECT_TRUE(static_cast<bool>(helpCommand(tree.root)->argumentCompletion));
}

TEST(AddCompletionCommand, KeepsACommandThatAlreadyAnswersToCompletion) {
  for (bool byAlias : {false, true}) {
    testing::TestTree tree;
    CommandNode own;
    own.use = byAlias ? "generate" : "completion";
    if (byAlias) own.aliases = {"completion"};
    own.shortDescription = "the program's own";
    addChild(tree.root, own);
    addHelpCommand(tree.root);
    addCompletionCommand(tree.root);
    EXPECT_EQ(childNames(tree.root),
              (std::vector<std::string>{"instance", std::string(own.name()), "help"}));
  }
}

TEST(AddCompletionCommand, NothingToCompleteWithoutCommandsOfTheProgram) {
  CommandNode root;
  root.use = "bare";
  addHelpCommand(root);
  addCompletionCommand(root);
  EXPECT_TRUE(root.children.empty());
}

TEST(AddCompletionRequestCommand, StaysOnlyWhenTheWordsSelectIt) {
  const struct {
    std::vector<std::string> words;
    bool kept;
  } cases[] = {
      {{"__complete", ""}, true},
      {{"__completeNoDesc", "instance", ""}, true},
      {{"__complete"}, true},
      {{}, false},
      {{"instance", "__complete"}, false},
      {{"bogus", "__complete"}, false},
      {{"--", "__complete"}, false},
      {{"-x", "__complete", "a"}, false},  // the value of -x while resolving
  };
  for (const auto& c : cases) {
    testing::TestTree tree;
    addHelpCommand(tree.root);
    addCompletionRequestCommand(tree.root, c.words);
    std::vector<std::string> names = childNames(tree.root);
    bool kept = std::find(names.begin(), names.end(), "__complete") != names.end();
    EXPECT_EQ(kept, c.kept) << ::testing::PrintToString(c.words);
  }
}

}  // namespace
}  // namespace cli
