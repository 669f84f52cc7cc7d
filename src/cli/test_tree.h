// A small command tree for unit tests of the grammar and the help renderers: the same shape as
// the program's own (root, a group, a runnable command with five required flags).
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "cli/command.h"
#include "cli/command_tree.h"
#include "cli/invocation.h"

namespace cli::testing {

struct TestTree {
  CommandNode root, group, leaf;
  int actionCalls = 0;
  std::vector<std::string> actionArgs;

  TestTree() {
    root.use = "hov";
    group.use = "instance";
    group.shortDescription = "Perform actions on specific instances.";
    leaf.use = "register";
    leaf.shortDescription = "Register an instance.";
    leaf.action = [this](const Invocation& invocation) -> std::optional<Failure> {
      ++actionCalls;
      actionArgs = invocation.positional;
      return std::nullopt;
    };
    addChild(root, group);
    addChild(group, leaf);
    defineRegisterFlags(leaf);
  }
  TestTree(const TestTree&) = delete;
  TestTree& operator=(const TestTree&) = delete;

  /// The five flags of the program's register command, all required.
  static void defineRegisterFlags(CommandNode& leaf) {
    defineFlag(leaf, "hostname", 'H', FlagKind::String, "Hostname of the server instance.");
    defineFlag(leaf, "controller", 'C', FlagKind::Ip, "IPV4 of the central server.");
    defineFlag(leaf, "tool", 't', FlagKind::String, "Backup tool.");
    defineFlag(leaf, "copies", 'c', FlagKind::Count, "Number of copies to hold.");
    defineFlag(leaf, "freq", 'f', FlagKind::String, "Cron interval for backups.");
    for (const char* name : {"hostname", "controller", "tool", "copies", "freq"})
      markRequired(leaf, name);
  }
};

/// The same shape as a tree that owns its commands, for what adds the layer's commands to it:
/// "hov", "instance" under it and "register" under that, running `action` (by default one that
/// does nothing).
inline CommandTree testCommandTree(Action action = [](const Invocation&) -> std::optional<Failure> {
  return std::nullopt;
}) {
  CommandTree tree([] {
    CommandNode root;
    root.use = "hov";
    return root;
  });
  CommandNode& group = tree.add(tree.root(), [] {
    CommandNode node;
    node.use = "instance";
    node.shortDescription = "Perform actions on specific instances.";
    return node;
  });
  tree.add(group, [&action] {
    CommandNode leaf;
    leaf.use = "register";
    leaf.shortDescription = "Register an instance.";
    leaf.action = std::move(action);
    TestTree::defineRegisterFlags(leaf);
    return leaf;
  });
  return tree;
}

}  // namespace cli::testing
