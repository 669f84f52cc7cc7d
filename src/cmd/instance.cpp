/*
 * Keeps one "instance" node for the whole process, built on the first call, and links that same
 * node under the root.
 */
#include "cmd/instance.h"

#include "cmd/root.h"

namespace cmd {

cmdline::CommandNode& instanceCmd() {
  static cmdline::CommandNode instance = [] {
    cmdline::CommandNode node;
    node.use = "instance";
    node.shortDescription = "Perform actions on specific instances.";
    return node;
  }();
  return instance;
}

void initInstanceCmd() { cmdline::addChild(rootCmd(), instanceCmd()); }

}  // namespace cmd
