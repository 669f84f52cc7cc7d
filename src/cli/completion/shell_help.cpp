/*
 * Builds the long help texts. The general one is put together here, while that of a shell comes
 * from its row in the shell table, with the program's name filled in.
 */
#include "cli/completion/shell_help.h"

#include "cli/completion/script_writer.h"
#include "cli/completion/shells.h"

namespace cli {

std::string completionLongDescription(std::string_view programName) {
  return "Generate the autocompletion script for " + std::string(programName) +
         " for the specified shell.\n"
         "See each sub-command's help for details on how to use the generated script.\n";
}

std::string shellLongDescription(std::string_view shellName, std::string_view programName) {
  const Shell* shell = findShell(shellName);
  if (shell == nullptr) return {};
  return fillProgramName(shell->helpTemplate, programName);
}

}  // namespace cli
