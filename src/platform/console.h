// The process's console: arguments and standard streams.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Prepares the standard streams: binary mode on Windows (a line feed stays a line feed),
/// SIGPIPE ignored on POSIX so a closed pipe turns into a failed write.
void prepareConsole();

/// The process arguments without the program name, as UTF-8 bytes.
std::vector<std::string> arguments(int argc, char** argv);

/// Write every byte; return false when a write failed. Callers mostly drop the result.
bool writeStdout(std::string_view bytes);
bool writeStderr(std::string_view bytes);

}  // namespace platform
