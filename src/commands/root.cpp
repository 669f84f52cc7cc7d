#include "commands/root.h"

#include "commands/instance.h"
#include "commands/register.h"
#include "cli/report.h"
#include "cli/run.h"
#include "platform/console.h"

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

// The tree is built by explicit calls in a fixed order, never by static initialisers spread
// over several files.
void buildTree() {
  initInstanceCmd();
  initRegisterCmd();
}

cli::CommandNode& rootCmd() {
  static cli::CommandNode root = [] {
    cli::CommandNode node;
    node.use = "hov";
    node.longDescription = kBanner;
    return node;
  }();
  return root;
}

int Execute(int argc, char** argv) {
  platform::prepareConsole();
  buildTree();
  std::optional<cli::Failure> failure = cli::run(rootCmd(), platform::arguments(argc, argv));
  if (!failure) return 0;
  cli::report(*failure);
  return 1;
}

}  // namespace commands
