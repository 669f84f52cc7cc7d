// Writes the manual pages of hov, one per command, from the command tree the program runs on.
// A tool of the build, not part of the program.
// Usage: hov-manpages OUTPUT_DIR DATE     (DATE as YYYY-MM-DD, the date the pages carry)
#include <cstdio>
#include <fstream>
#include <string>

#include "commands/root.h"
#include "hov_version.h"
#include "man_page.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR YYYY-MM-DD\n", argv[0]);
    return 2;
  }
  const std::string outputDir = argv[1];

  // The tree a run of the program has: its own commands, then the layer's help and completion
  // commands.
  cli::CommandTree tree = commands::commandTree();
  cli::CommandNode& root = tree.root();

  const manpages::PageHeading heading{
      argv[2], "hov " HOV_VERSION,
      "register server instances with a backup and recovery controller"};
  for (cli::CommandNode* command : manpages::documentedCommands(root)) {
    const std::string path = outputDir + "/" + manpages::pageName(*command) + ".1";
    std::ofstream out(path, std::ios::binary);
    out << manpages::manPage(*command, heading);
    if (!out.flush()) {
      std::fprintf(stderr, "hov-manpages: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
