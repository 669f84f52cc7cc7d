/*
 * Gives access to the build-time shell table and finds a row by its exact, case-sensitive name.
 */
#include "cli/completion/shells.h"

#include "completion_shell_table.h"

namespace cli {

std::span<const Shell> shells() { return shell_table::kRows; }

const Shell* findShell(std::string_view name) {
  for (const Shell& shell : shells()) {
    if (shell.name == name) return &shell;
  }
  return nullptr;
}

}  // namespace cli
