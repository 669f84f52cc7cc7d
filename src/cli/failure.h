// How a run that did not succeed ends: a value carried up to the one place that reports it
// (report.h). Its kind chooses the report; every kind ends the run with status 1.
#pragma once

#include <string>
#include <utility>

namespace cli {

struct CommandNode;

struct Failure {
  enum class Kind {
    UnknownCommand,  // `text` is the word that names no subcommand of `command`: "Error: unknown
                     // command ..." with suggestions, and a pointer to the help of `command`
    Usage,           // "Error: <text>" and the usage block of `command`
    Fatal,           // a time-stamped log line: an exchange of the action failed
    LaunchNotice,    // the text as is, kept on screen a while: started from the Windows shell
    Internal,        // a fault of the program itself, never of what the user typed
  };

  Kind kind = Kind::Usage;
  std::string text;
  /// The command the report points to or shows the usage of; the layer sets it for the
  /// failures of the command that ran.
  const CommandNode* command = nullptr;
};

/// The word that names no subcommand of the command resolution reached.
inline Failure unknownCommand(const CommandNode& reached, std::string word) {
  return {Failure::Kind::UnknownCommand, std::move(word), &reached};
}

/// A command-line error of the command that ran, reported with its usage block.
inline Failure usageError(std::string text) { return {Failure::Kind::Usage, std::move(text)}; }

/// A failed exchange, reported as the time-stamped log line whose message is `message`.
inline Failure fatalError(std::string message) {
  return {Failure::Kind::Fatal, std::move(message)};
}

/// A fault of the program, such as an action reading a flag its command does not define.
inline Failure internalError(std::string text) {
  return {Failure::Kind::Internal, std::move(text)};
}

}  // namespace cli
