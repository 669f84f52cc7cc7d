// A command tree as one value: it owns its commands, so that building it is an ordinary function
// that returns it, called once per process by the program (and by the manual-page tool). Once
// built it is only read: a run keeps what it learns from the words in values of its own.
#pragma once

#include <memory>
#include <vector>

#include "cli/command.h"

namespace cli {

class CommandTree {
 public:
  /// `make` is called once and returns the command, which the tree holds where it is made: a
  /// command is a large record, and no copy or move of it is made.
  template <typename Make>
  explicit CommandTree(Make make) {
    keep(make);
  }

  CommandNode& root() { return *nodes_.front(); }
  const CommandNode& root() const { return *nodes_.front(); }

  /// Adds the command that `make` returns under `parent` (a command of this tree) and returns
  /// it, at the address it keeps for the tree's lifetime, moves of the tree included.
  template <typename Make>
  CommandNode& add(CommandNode& parent, Make make) {
    CommandNode& added = keep(make);
    addChild(parent, added);
    return added;
  }

  /// Keeps the command that `make` returns in the tree, under no parent.
  template <typename Make>
  CommandNode& keep(Make make) {
    nodes_.push_back(std::unique_ptr<CommandNode>(new CommandNode(make())));
    return *nodes_.back();
  }

  /// The hidden command that answers completion requests, when the layer's commands were added
  /// (cli/completion/completion.h). Its parent is the root, but it is not among the root's
  /// subcommands: help never lists it, help topics and suggestions never name it, and the run
  /// hands it the words of a request directly.
  CommandNode* completionRequest = nullptr;

 private:
  std::vector<std::unique_ptr<CommandNode>> nodes_;
};

}  // namespace cli
