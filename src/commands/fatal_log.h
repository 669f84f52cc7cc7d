// The fatal log line that ends a run whose controller exchange failed.
#pragma once

#include <string>
#include <string_view>

namespace commands {

/// "<timestamp> <message>" plus a line feed unless the message already ends with one.
std::string fatalLogLine(std::string_view timestamp, std::string_view message);

/// Writes the fatal log line with the local time to standard error in one write and ends the
/// process with status 1. Never returns.
[[noreturn]] void fatal(std::string_view message);

}  // namespace commands
