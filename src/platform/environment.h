// The process environment and the one file the program ever writes (a completion debug trace).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The value of the environment variable as UTF-8, or none when it is not set.
std::optional<std::string> environmentVariable(const char* name);

/// A way to read environment variables: the value as UTF-8, none when unset. The program
/// reads its own through processEnvironment(); tests pass a table of their own.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;

/// The process environment, read by environmentVariable.
inline Environment processEnvironment() {
  return [](const std::string& name) { return environmentVariable(name.c_str()); };
}

/// Appends the bytes to the file at the UTF-8 path, creating it with permission bits 0644
/// (before the umask) when it is missing. Returns false when the file cannot be opened or
/// written.
bool appendToFile(const std::string& path, std::string_view bytes);

}  // namespace platform
