// The shells that `completion` writes scripts for, as one table: shells.list, embedded with the
// templates it names at build time. The install rules read the same list.
#pragma once

#include <span>
#include <string_view>

namespace cli {

struct Shell {
  std::string_view name;            // "bash": the subcommand of `completion`
  std::string_view scriptTemplate;  // the completion script, with @NAME@ placeholders
  std::string_view helpTemplate;    // the subcommand's long description; @PROGRAM@ in it
  std::string_view quoteInQuotes;   // a single quote inside single quotes, in its language
  bool flagsInUseLine = true;       // "hov completion zsh [flags]"; bash has the bare command
};

/// Every shell, in the order of the table.
std::span<const Shell> shells();

/// The shell of that name, or nullptr.
const Shell* findShell(std::string_view name);

}  // namespace cli
