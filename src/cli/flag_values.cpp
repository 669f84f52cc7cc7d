/*
 * Gives one run its own copy of a command's flags and lets an action read them back. The
 * constructor takes the definitions from knownFlags and leaves the values at their member
 * initialisers, without parsing defaultText into them. Both find overloads and findShorthand hand
 * out pointers into flags_, which stay good only while that vector is left in place. The getters
 * go through flagForGetter, so name and kind are checked before a value member is read.
 */
#include "cli/flag_values.h"

namespace cli {

namespace {

// Looks up a flag by long name and kind for the getters; the flag, or a read holding the fault.
template <typename Value>
const FlagValue* flagForGetter(const FlagValues& flags, std::string_view longName, FlagKind kind,
                               FlagRead<Value>& read) {
  const FlagValue* flag = flags.find(longName);
  if (!flag) {
    read.error = "flag accessed but not defined: " + std::string(longName);
  } else if (flag->definition.kind != kind) {
    read.error = "trying to get " + std::string(kindWord(kind)) + " value of flag of type " +
                 std::string(kindWord(flag->definition.kind));
  } else {
    return flag;
  }
  // Reached only from the two failing branches; the caller then leaves read.value
  // value-initialised.
  read.fault = true;
  return nullptr;
}

}  // namespace

std::string FlagValue::valueText() const {
  switch (definition.kind) {
    case FlagKind::String: return text;
    // Before "::" only namespaces, types and templates are looked up, so text:: is the namespace
    // here although a member is also called text.
    case FlagKind::Ip: return text::formatIp(ip);
    case FlagKind::Count: return std::to_string(count);
    case FlagKind::Bool: return boolean ? "true" : "false";
  }
  return "";
}

FlagValues::FlagValues(const CommandNode& command, HelpFlag help) {
  for (FlagSpec& definition : knownFlags(command, help)) {
    FlagValue flag;
    flag.definition = std::move(definition);
    flags_.push_back(std::move(flag));
  }
}

const FlagValue* FlagValues::find(std::string_view longName) const {
  for (const FlagValue& flag : flags_)
    if (flag.definition.name == longName) return &flag;
  return nullptr;
}

FlagValue* FlagValues::find(std::string_view longName) {
  return const_cast<FlagValue*>(static_cast<const FlagValues&>(*this).find(longName));
}

FlagValue* FlagValues::findShorthand(char shorthand) {
  // Zero marks a flag without shorthand; unchecked, it would match the first such flag.
  if (shorthand == 0) return nullptr;
  for (FlagValue& flag : flags_)
    if (flag.definition.shorthand == shorthand) return &flag;
  return nullptr;
}

FlagRead<std::string> getString(const FlagValues& flags, std::string_view longName) {
  FlagRead<std::string> read;
  if (const FlagValue* flag = flagForGetter(flags, longName, FlagKind::String, read))
    read.value = flag->text;
  return read;
}

FlagRead<std::optional<IpAddress>> getIp(const FlagValues& flags, std::string_view longName) {
  FlagRead<std::optional<IpAddress>> read;
  if (const FlagValue* flag = flagForGetter(flags, longName, FlagKind::Ip, read)) {
    read.value = flag->ip;
    // The fault mark stays off, so firstFault passes over this read and the action has to look at
    // error itself.
    if (!flag->ip) read.error = "invalid string being converted to IP address: <nil>";
  }
  return read;
}

FlagRead<std::int64_t> getCount(const FlagValues& flags, std::string_view longName) {
  FlagRead<std::int64_t> read;
  if (const FlagValue* flag = flagForGetter(flags, longName, FlagKind::Count, read))
    read.value = flag->count;
  return read;
}

FlagRead<bool> getBool(const FlagValues& flags, std::string_view longName) {
  FlagRead<bool> read;
  if (const FlagValue* flag = flagForGetter(flags, longName, FlagKind::Bool, read))
    read.value = flag->boolean;
  return read;
}

}  // namespace cli
