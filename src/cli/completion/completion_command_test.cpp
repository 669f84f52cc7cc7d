/*
 * Checks how the completion command, its shell subcommands and the request command are attached to
 * a tree, and which words count as a completion request. The tests build small trees and add the
 * layer's commands in the order help, request, completion, leaving out those they don't need. Help
 * has to come before completion, because addCompletionCommand looks it up to give it its argument
 * completion.
 */
#include <gtest/gtest.h>

#include <optional>

#include "cli/completion/completion.h"
#include "cli/help_command.h"
#include "cli/test_tree.h"

namespace cli {
namespace {

// Names come in the order the children were added, not sorted, so the expectations also fix that
// order.
std::vector<std::string> childNames(const CommandNode& command) {
  std::vector<std::string> names;
  for (const CommandNode* child : command.children) names.emplace_back(child->name());
  return names;
}

// Compares names only, not aliases, and returns null when none matches, so callers check the
// result before using it.
CommandNode* child(CommandNode& command, std::string_view name) {
  for (CommandNode* c : command.children)
    if (c->name() == name) return c;
  return nullptr;
}

TEST(AddCompletionCommand, AddsTheFourShellsUnderTheRoot) {
  CommandTree tree = testing::testCommandTree();
  CommandNode& root = tree.root();
  addHelpCommand(tree);
  addCompletionCommand(tree);
  EXPECT_EQ(childNames(root), (std::vector<std::string>{"instance", "help", "completion"}));

  CommandNode* completion = child(root, "completion");
  ASSERT_NE(completion, nullptr);
  // Only the shell commands have an action; their parent just groups them.
  EXPECT_FALSE(completion->runnable());
  EXPECT_EQ(completion->description(),
            "Generate the autocompletion script for hov for the specified shell.\n"
            "See each sub-command's help for details on how to use the generated script.\n");
  EXPECT_EQ(childNames(*completion),
            (std::vector<std::string>{"bash", "zsh", "fish", "powershell"}));
  for (CommandNode* shell : completion->children) {
    EXPECT_TRUE(shell->runnable()) << shell->name();
    EXPECT_EQ(shell->validator.kind, ArgsValidator::Kind::NoArgs) << shell->name();
    // Bash is the one shell whose table row keeps flags out of the use line.
    EXPECT_EQ(shell->flagsOffUseLine, shell->name() == "bash") << shell->name();
    const FlagSpec* flag = shell->findFlag("no-descriptions");
    ASSERT_NE(flag, nullptr) << shell->name();
    EXPECT_EQ(flag->kind, FlagKind::Bool);
    EXPECT_EQ(flag->shorthand, 0);
    // The help text must contain a tab-indented command line that starts with the root's name and
    // the shell's, for example "hov completion zsh".
    EXPECT_NE(shell->description().find("\t" + std::string("hov completion ") +
                                        std::string(shell->name())),
              std::string::npos)
        << shell->name();
  }
  ASSERT_NE(helpCommand(root), nullptr);
  EXPECT_TRUE(static_cast<bool>(helpCommand(root)->argumentCompletion));
}

// A program's own command blocks the built-in one whether it matches by name or by alias. The list
// then holds that command once, with help still added.
TEST(AddCompletionCommand, KeepsACommandThatAlreadyAnswersToCompletion) {
  for (bool byAlias : {false, true}) {
    CommandTree tree = testing::testCommandTree();
    CommandNode own;
    own.use = byAlias ? "generate" : "completion";
    if (byAlias) own.aliases = {"completion"};
    own.shortDescription = "the program's own";
    // Copied before the node is moved into the tree, because the expectation below still needs the
    // name.
    const std::string name(own.name());
    tree.add(tree.root(), [&own] { return std::move(own); });
    addHelpCommand(tree);
    addCompletionCommand(tree);
    EXPECT_EQ(childNames(tree.root()), (std::vector<std::string>{"instance", name, "help"}));
  }
}

// With no command in the root, help is not added either, so addCompletionCommand also has to cope
// with finding no help command.
TEST(AddCompletionCommand, NothingToCompleteWithoutCommandsOfTheProgram) {
  CommandNode root;
  root.use = "bare";
  CommandTree tree([&root] { return std::move(root); });
  addHelpCommand(tree);
  addCompletionCommand(tree);
  EXPECT_TRUE(tree.root().children.empty());
}

// The request word must come first among the words that could name a root subcommand. After
// "instance", "bogus", "help" or "--" it is an ordinary word.
TEST(ResolveCompletionRequest, OnlyWhenTheWordsSelectTheRequestCommand) {
  const struct {
    std::vector<std::string> words;
    bool request;
    std::vector<std::string> requestWords;
  } cases[] = {
      {{"__complete", ""}, true, {""}},
      {{"__completeNoDesc", "instance", ""}, true, {"instance", ""}},
      {{"__complete"}, true, {}},
      {{"-h", "__complete", "x"}, false, {}},  // the value of -h: no flag of the root yet
      {{}, false, {}},
      {{"instance", "__complete"}, false, {}},
      {{"bogus", "__complete"}, false, {}},
      {{"--", "__complete"}, false, {}},
      {{"-x", "__complete", "a"}, false, {}},  // the value of -x while resolving
      {{"help", "__complete"}, false, {}},
  };
  for (const auto& c : cases) {
    CommandTree tree = testing::testCommandTree();
    addHelpCommand(tree);
    addCompletionRequestCommand(tree);
    addCompletionCommand(tree);
    std::optional<Resolution> request = resolveCompletionRequest(tree, c.words);
    EXPECT_EQ(request.has_value(), c.request) << ::testing::PrintToString(c.words);
    if (!request) continue;
    EXPECT_EQ(request->command, tree.completionRequest);
    // The path records the word actually typed, so a call through the alias shows
    // "__completeNoDesc" and not the command's name.
    EXPECT_EQ(request->calledAs, (std::vector<std::string>{"hov", c.words.front()}));
    EXPECT_EQ(request->remaining, c.requestWords);
    EXPECT_FALSE(request->failed());
  }
}

// The link goes one way: the request command has the root as its parent, which gives it a full
// path, but the root's children do not include it.
TEST(ResolveCompletionRequest, TheRequestCommandIsNeverAmongTheRootsSubcommands) {
  CommandTree tree = testing::testCommandTree();
  addHelpCommand(tree);
  addCompletionRequestCommand(tree);
  addCompletionCommand(tree);
  ASSERT_NE(tree.completionRequest, nullptr);
  EXPECT_EQ(tree.completionRequest->parent, &tree.root());
  EXPECT_EQ(tree.completionRequest->path(), "hov __complete");
  EXPECT_EQ(childNames(tree.root()), (std::vector<std::string>{"instance", "help", "completion"}));
}

}  // namespace
}  // namespace cli
