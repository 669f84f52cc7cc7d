#include "commands/instance.h"

#include "commands/root.h"

namespace commands {

cli::CommandNode& instanceCmd() {
  static cli::CommandNode instance = [] {
    cli::CommandNode node;
    node.use = "instance";
    node.shortDescription = "Perform actions on specific instances.";
    return node;
  }();
  return instance;
}

void initInstanceCmd() { cli::addChild(rootCmd(), instanceCmd()); }

}  // namespace commands
