// Completion directives: the bit set sent after the candidates, telling the shell script how to
// treat them.
#pragma once

#include <string>

namespace cli {

enum CompletionDirective : int {
  kDirectiveDefault = 0,        // offer the candidates; file names when none matches
  kDirectiveError = 1,          // ignore the candidates
  kDirectiveNoSpace = 2,        // no space after a completed word
  kDirectiveNoFileComp = 4,     // never fall back to file names
  kDirectiveFilterFileExt = 8,  // the candidates are file-name extensions
  kDirectiveFilterDirs = 16,    // directory names only
  kDirectiveKeepOrder = 32,     // keep the given order
};

/// The names of the set bits in ascending order, joined by ", "; "ShellCompDirectiveDefault" for
/// 0; for 64 and above (or a negative value) "ERROR: unexpected ShellCompDirective value: " and
/// the number.
std::string directiveName(int directive);

}  // namespace cli
