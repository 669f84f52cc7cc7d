// A small command tree for unit tests of the grammar and the help renderers: the same shape as
// the program's own (root, a group, a runnable command with five required flags).
#pragma once

#include <memory>
#include <optional>

#include "cli/command.h"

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
    leaf.action = [this](CommandNode&,
                         const std::vector<std::string>& args) -> std::optional<Failure> {
      ++actionCalls;
      actionArgs = args;
      return std::nullopt;
    };
    addChild(root, group);
    addChild(group, leaf);
    defineFlag(leaf, "hostname", 'H', FlagKind::String, "Hostname of the server instance.");
    defineFlag(leaf, "controller", 'C', FlagKind::Ip, "IPV4 of the central server.");
    defineFlag(leaf, "tool", 't', FlagKind::String, "Backup tool.");
    defineFlag(leaf, "copies", 'c', FlagKind::Count, "Number of copies to hold.");
    defineFlag(leaf, "freq", 'f', FlagKind::String, "Cron interval for backups.");
    for (const char* name : {"hostname", "controller", "tool", "copies", "freq"})
      markRequired(leaf, name);
  }
  TestTree(const TestTree&) = delete;
  TestTree& operator=(const TestTree&) = delete;
};

}  // namespace cli::testing
