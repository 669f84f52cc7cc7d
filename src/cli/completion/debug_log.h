// Errors met while answering a completion request. The answer itself stays well-formed, so the
// error only shows on standard error and in the shell scripts' debug trace.
#pragma once

#include <string_view>

namespace cli {

/// "[Debug] [Error] <text>\n" on standard error and, when BASH_COMP_DEBUG_FILE names a file,
/// appended to it (created with mode 0644). A file that cannot be opened is skipped silently.
void logCompletionError(std::string_view text);

}  // namespace cli
