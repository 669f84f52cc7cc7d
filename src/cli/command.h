// The records the whole command-line layer works on: one CommandNode per command of the tree,
// one FlagSpec per flag. Commands and flags are plain data; resolution, parsing, help, usage and
// completion are functions over these records.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/failure.h"

namespace cli {

/// An error of the command line, carried as a value to the one place that prints it.
/// No value means success.
using Error = std::optional<std::string>;

enum class FlagKind { String, Ip, Count, Bool };

/// "string", "ip", "count" or "bool".
std::string_view kindWord(FlagKind kind);

/// The text form of the kind's zero value: "", "<nil>", "0" or "false".
std::string zeroText(FlagKind kind);

/// A flag as the tree defines it. What a command line gives it is kept apart, in the run's own
/// value (cli/flag_values.h): the definitions are only read once the tree is built.
struct FlagSpec {
  std::string name;    // long name, written --name
  char shorthand = 0;  // written -x; 0 when the flag has none
  FlagKind kind = FlagKind::String;
  std::string defaultText;                  // text form of the default value
  std::optional<std::string> noOptDefault;  // "true" for bool, "+1" for count, none otherwise
  std::string help;
  bool required = false;
};

/// Whether a stage of a run counts the help flag among a command's flags. The help flag is
/// created lazily: the command that runs, the one whose help the help command shows and the
/// target of a completion request have it; no command has it while the words are resolved.
enum class HelpFlag { Without, With };

struct CommandNode;
struct Invocation;

/// Candidates (text, optionally "\t" and a description) and a completion directive.
struct Completions {
  std::vector<std::string> candidates;
  int directive = 0;
};

/// Called with the run of the command (cli/invocation.h: the command, the word that called it,
/// its flag values and positional arguments); returns nothing on success, or the failure to
/// report.
using Action = std::function<std::optional<Failure>(const Invocation&)>;
using ArgumentCompletion = std::function<Completions(
    const CommandNode&, const std::vector<std::string>& args, std::string_view toComplete)>;

struct ArgsValidator {
  enum class Kind { None, NoArgs, MinimumArgs } kind = Kind::None;
  int minimum = 0;
};

/// What a command is to the layer. The layer knows its own commands by their role, whatever their
/// names: a program may name a command of its own "help" too.
enum class CommandRole {
  Program,  // a command of the program
  Help,     // the help command under the root
};

struct CommandNode {
  std::string use;
  std::vector<std::string> aliases;
  std::string shortDescription;
  std::string longDescription;
  /// When set, writes the long description of this command in place of longDescription, for a
  /// text that only help shows: the runs that answer completion requests, one per Tab press,
  /// never build it.
  std::string (*writeLongDescription)(const CommandNode& command) = nullptr;
  Action action;  // empty: the command is not runnable
  ArgsValidator validator;

  CommandNode* parent = nullptr;
  std::vector<CommandNode*> children;  // in order of addition; the tree does not own them
  /// The same children sorted by name, equal names in order of addition: what listings show.
  /// Kept by addChild and removeChild, so that nothing is sorted while help is written.
  std::vector<CommandNode*> childrenByName;

  std::vector<FlagSpec> flags;  // local flags, in order of definition
  bool hidden = false;
  bool flagsOffUseLine = false;
  ArgumentCompletion argumentCompletion;
  bool flagParsingDisabled = false;
  CommandRole role = CommandRole::Program;

  /// The long description, or the short one when that is empty: what help shows at the top.
  std::string description() const;
  /// First word of the use line.
  std::string_view name() const;
  /// The root's name, or the parent's command path, a space and the name.
  std::string path() const;
  const CommandNode& root() const;
  CommandNode& root();
  bool runnable() const { return static_cast<bool>(action); }

  /// The flag of the command's own with this long name, or nullptr.
  const FlagSpec* findFlag(std::string_view longName) const;
  const FlagSpec* findShorthand(char shorthand) const;
};

/// Sets the child's parent, appends it and puts it in its place among the children by name.
void addChild(CommandNode& parent, CommandNode& child);
/// Takes the child out (if present) and clears its parent.
void removeChild(CommandNode& parent, CommandNode& child);

/// The flags the command knows: its own in order of definition, then, `With`, the help flag
/// (--help/-h, bool, "help for <name>") unless the command defines a flag named help.
std::vector<FlagSpec> knownFlags(const CommandNode& command, HelpFlag help);

/// Defines a flag with the default value and text form of its kind's zero
/// (empty text, no address, 0, false) and the kind's no-option default.
FlagSpec& defineFlag(CommandNode& command, std::string name, char shorthand, FlagKind kind,
                     std::string help);
/// Marks a defined flag required; does nothing when the command has no such flag.
void markRequired(CommandNode& command, std::string_view longName);

}  // namespace cli
