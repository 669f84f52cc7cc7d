// The records the whole command-line layer works on: one CommandNode per command of the tree,
// one FlagSpec per flag. Commands and flags are plain data; resolution, parsing, help, usage and
// completion are functions over these records.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/failure.h"
#include "text/ip_address.h"

namespace cli {

/// An error of the command line, carried as a value to the one place that prints it.
/// No value means success.
using Error = std::optional<std::string>;

using text::IpAddress;

enum class FlagKind { String, Ip, Count, Bool };

/// "string", "ip", "count" or "bool".
std::string_view kindWord(FlagKind kind);

/// The text form of the kind's zero value: "", "<nil>", "0" or "false".
std::string zeroText(FlagKind kind);

struct FlagSpec {
  std::string name;               // long name, written --name
  char shorthand = 0;             // written -x; 0 when the flag has none
  FlagKind kind = FlagKind::String;
  std::string defaultText;        // text form of the default value
  std::optional<std::string> noOptDefault;  // "true" for bool, "+1" for count, none otherwise
  std::string help;
  bool required = false;
  bool changed = false;

  // The current value; only the member of the flag's kind is meaningful.
  std::string text;
  std::optional<IpAddress> ip;
  std::int64_t count = 0;
  bool boolean = false;

  /// The text form of the current value ("<nil>" for an ip flag without address).
  std::string valueText() const;
};

struct CommandNode;

/// Candidates (text, optionally "\t" and a description) and a completion directive.
struct Completions {
  std::vector<std::string> candidates;
  int directive = 0;
};

/// Called with the command and its positional arguments; returns nothing on success, or the
/// failure to report.
using Action =
    std::function<std::optional<Failure>(CommandNode&, const std::vector<std::string>&)>;
using ArgumentCompletion = std::function<Completions(
    CommandNode&, const std::vector<std::string>& args, std::string_view toComplete)>;

struct ArgsValidator {
  enum class Kind { None, NoArgs, MinimumArgs } kind = Kind::None;
  int minimum = 0;
};

struct CommandNode {
  std::string use;
  std::vector<std::string> aliases;
  std::string shortDescription;
  std::string longDescription;
  Action action;                  // empty: the command is not runnable
  ArgsValidator validator;
  std::string calledAs;           // the word that selected the command during resolution

  CommandNode* parent = nullptr;
  std::vector<CommandNode*> children;  // in order of addition; the tree does not own them
  bool childrenSorted = false;

  std::vector<FlagSpec> flags;    // local flags, in order of definition
  bool hidden = false;
  bool flagsOffUseLine = false;
  ArgumentCompletion argumentCompletion;
  bool flagParsingDisabled = false;

  /// First word of the use line.
  std::string_view name() const;
  /// The root's name, or the parent's command path, a space and the name.
  std::string path() const;
  CommandNode& root();
  bool runnable() const { return static_cast<bool>(action); }

  /// The flag with this long name, or nullptr.
  FlagSpec* findFlag(std::string_view longName);
  const FlagSpec* findFlag(std::string_view longName) const;
  FlagSpec* findShorthand(char shorthand);
};

/// Sets the child's parent, appends it and clears the sorted mark.
void addChild(CommandNode& parent, CommandNode& child);
/// Takes the child out (if present) and clears its parent.
void removeChild(CommandNode& parent, CommandNode& child);

/// Defines a flag with the default value and text form of its kind's zero
/// (empty text, no address, 0, false) and the kind's no-option default.
FlagSpec& defineFlag(CommandNode& command, std::string name, char shorthand, FlagKind kind,
                     std::string help);
/// Marks a defined flag required; does nothing when the command has no such flag.
void markRequired(CommandNode& command, std::string_view longName);

/// A flag's value as an action reads it. `error` is the getter's error text:
/// "flag accessed but not defined: %s" or "trying to get %s value of flag of type %s" (then
/// `fault` is set: the action asked its command for a flag it does not have, a fault of the
/// program), or for an ip flag without address "invalid string being converted to IP address:
/// <nil>" (no fault: an empty value on the command line holds no address).
template <typename Value>
struct FlagRead {
  Value value{};
  Error error;
  bool fault = false;
};

FlagRead<std::string> getString(const CommandNode& command, std::string_view longName);
FlagRead<std::optional<IpAddress>> getIp(const CommandNode& command, std::string_view longName);
FlagRead<std::int64_t> getCount(const CommandNode& command, std::string_view longName);
FlagRead<bool> getBool(const CommandNode& command, std::string_view longName);

/// The internal error for the first of the reads that met a fault, or none.
template <typename... Reads>
std::optional<Failure> firstFault(const Reads&... reads) {
  std::optional<Failure> fault;
  auto check = [&fault](const auto& read) {
    if (!fault && read.fault) fault = internalError(*read.error);
  };
  (check(reads), ...);
  return fault;
}

}  // namespace cli
