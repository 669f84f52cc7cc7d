#include "commands/root.h"

#include "commands/instance.h"
#include "commands/register.h"
#include "cli/report.h"
#include "cli/run.h"
#include "platform/console.h"

#include <exception>
#include <new>

namespace commands {

namespace {

// Six rows of block letters, H, O and V, eight columns each, shadowed on their right and lower
// edges; the tagline follows the third row. The first line holds one space, the last fifteen.
constexpr const char* kBanner =
    " \n"
    "██╗  ██╗ █████╗ ██╗  ██╗\n"
    "██║  ██║██╔══██╗██║  ██║\n"
    "███████║██║  ██║██║  ██║   -- Backup and Recovery Management\n"
    "██╔══██║██║  ██║╚██╗██╔╝\n"
    "██║  ██║╚█████╔╝ ╚███╔╝ \n"
    "╚═╝  ╚═╝ ╚════╝   ╚══╝  \n"
    "               ";

}  // namespace

cli::CommandNode rootCmd() {
  cli::CommandNode command;
  command.use = "hov";
  command.longDescription = kBanner;
  return command;
}

// Each command is added under its parent after the parent has its place in the tree.
cli::CommandTree commandTree() {
  cli::CommandTree tree(rootCmd);
  cli::CommandNode& instance = tree.add(tree.root(), instanceCmd);
  tree.add(instance, registerCmd);
  cli::addLayerCommands(tree);
  return tree;
}

int Execute(int argc, char** argv) {
  platform::prepareConsole();
  // Whatever goes wrong inside, the run ends here, reported, with status 1: never with an
  // abort. A failure is reported while the tree it may point to still exists.
  try {
    cli::CommandTree tree = commandTree();
    const std::optional<cli::Failure> failure = cli::run(tree, platform::arguments(argc, argv));
    if (!failure) return 0;
    cli::report(*failure);
  } catch (const std::bad_alloc&) {
    cli::report(cli::internalError("out of memory"));
  } catch (const std::exception& fault) {
    cli::report(cli::internalError(fault.what()));
  }
  return 1;
}

}  // namespace commands
