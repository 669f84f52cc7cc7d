/*
 * Turns a failure into its text and writes that to standard error. report reads the clock only for
 * a fatal failure, lets reportText word the message by kind, and pauses after writing a launch
 * notice. reportText does no output and takes the time as an argument, so its result can be
 * checked with a fixed time.
 */
#include "cli/report.h"

#include "cli/command.h"
#include "cli/help.h"
#include "cli/suggestions.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "text/quote.h"

namespace cli {

namespace {

std::string logLine(std::string_view timestamp, std::string_view message) {
  std::string line;
  line.reserve(timestamp.size() + message.size() + 2);
  line += timestamp;
  line += ' ';
  line += message;
  // The space is already in the line, so back() has a character to read even when the message is
  // empty.
  if (line.back() != '\n') line += '\n';
  return line;
}

}  // namespace

std::string unknownCommandText(std::string_view path, std::string_view word) {
  return "unknown command " + text::quote(word) + " for " + text::quote(path);
}

// Unknown-command and usage failures must carry a command, as both dereference it.
std::string reportText(const Failure& failure, std::string_view timestamp) {
  switch (failure.kind) {
    case Failure::Kind::UnknownCommand:
      // For a word close to the names of the command's subcommands, "\n\nDid you mean
      // this?\n\t<name>\n..." follows the text.
      return "Error: " + unknownCommandText(failure.command->path(), failure.text) +
             suggestionBlock(*failure.command, failure.text) + "\nRun '" + failure.command->path() +
             " --help' for usage.\n";
    case Failure::Kind::Usage:
      // The command that ran, which has its help flag.
      return "Error: " + failure.text + "\n" + usageBlock(*failure.command, HelpFlag::With) + "\n";
    case Failure::Kind::Fatal: return logLine(timestamp, failure.text);
    case Failure::Kind::LaunchNotice: return failure.text;
    case Failure::Kind::Internal: return "internal error: " + failure.text + "\n";
  }
  return failure.text;
}

void report(const Failure& failure) {
  const bool fatal = failure.kind == Failure::Kind::Fatal;
  platform::writeStderr(reportText(failure, fatal ? platform::localTimestamp() : ""));
  // The pause follows the write, so the notice is already out while the program waits.
  if (failure.kind == Failure::Kind::LaunchNotice) platform::sleepSeconds(5);
}

}  // namespace cli
