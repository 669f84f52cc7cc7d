// What one run gives a command's flags: a value of its own, made by parsing the command's words
// and handed to the action, while the definitions in the tree are only read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "text/ip_address.h"

namespace cli {

using text::IpAddress;

/// One flag in a run: its definition and the value the command line gave it.
struct FlagValue {
  FlagSpec definition;
  bool changed = false;  // set by the first assignment that succeeded, and kept

  // The value; only the member of the flag's kind is meaningful. It starts as the kind's zero.
  std::string text;
  std::optional<IpAddress> ip;
  std::int64_t count = 0;
  bool boolean = false;

  /// The text form of the value ("<nil>" for an ip flag without address).
  std::string valueText() const;
};

/// The flags a command knows at one stage of a run (knownFlags), each with its value.
class FlagValues {
 public:
  FlagValues(const CommandNode& command, HelpFlag help);

  /// The flag with this long name, or with this shorthand; nullptr when there is none.
  const FlagValue* find(std::string_view longName) const;
  FlagValue* find(std::string_view longName);
  FlagValue* findShorthand(char shorthand);

  /// In the order of knownFlags.
  const std::vector<FlagValue>& all() const { return flags_; }

 private:
  std::vector<FlagValue> flags_;
};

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

FlagRead<std::string> getString(const FlagValues& flags, std::string_view longName);
FlagRead<std::optional<IpAddress>> getIp(const FlagValues& flags, std::string_view longName);
FlagRead<std::int64_t> getCount(const FlagValues& flags, std::string_view longName);
FlagRead<bool> getBool(const FlagValues& flags, std::string_view longName);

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
