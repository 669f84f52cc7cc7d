/*
 * Builds a new "instance" node on each call and returns it by value, leaving the caller to place
 * it in a tree.
 */
#include "commands/instance.h"

namespace commands {

cli::CommandNode instanceCmd() {
  cli::CommandNode command;
  command.use = "instance";
  command.shortDescription = "Perform actions on specific instances.";
  return command;
}

}  // namespace commands
