// What the development controller writes into its log from a request: the bytes a client sent
// may be anything, and the log is read on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace devcontroller {

/// The bytes as the log shows them: printable ASCII as it is; a backslash doubled; every other
/// byte (controls, DEL, and each byte of 0x80 and above, UTF-8 or not) as \xNN, so that nothing
/// from a client acts on the terminal that shows the log, and every escape reads back.
std::string escapedForLog(std::string_view bytes);

}  // namespace devcontroller
