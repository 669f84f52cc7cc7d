// The one place where a failed run is reported: on standard error, as its kind says.
#pragma once

#include <string>
#include <string_view>

#include "cli/failure.h"

namespace cli {

/// What the failure writes on standard error:
///   UnknownCommand  "Error: unknown command <word> for <path>", the suggestions for the word,
///                   "\n" and "Run '<path> --help' for usage.\n"
///   Usage           "Error: <text>\n", the command's usage block and one more line break
///   Fatal           "<timestamp> <text>", and a line feed unless the text ends with one
///   LaunchNotice    the text
///   Internal        "internal error: <text>\n"
/// `timestamp` ("YYYY/MM/DD HH:MM:SS", local time) is read only by a fatal failure.
std::string reportText(const Failure& failure, std::string_view timestamp);

/// "unknown command \"<word>\" for \"<path>\"": the one wording of a word that names no
/// command, whether it is reported with suggestions (UnknownCommand) or with the usage block of a
/// command that takes no arguments (Usage).
std::string unknownCommandText(std::string_view path, std::string_view word);

/// Writes the report in one write, so it is not interleaved with other output; a failed write
/// cannot be reported anywhere, and the exit status still tells. A launch notice then stays
/// on screen for five seconds: the console window closes when the program ends.
void report(const Failure& failure);

}  // namespace cli
