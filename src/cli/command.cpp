#include "cli/command.h"

#include <algorithm>

#include "cli/ip_value.h"

namespace cli {

namespace {

std::optional<std::string> noOptDefaultOf(FlagKind kind) {
  if (kind == FlagKind::Bool) return "true";
  if (kind == FlagKind::Count) return "+1";
  return std::nullopt;
}

// Looks up a flag by long name and kind for the getters; the flag, or a read holding the fault.
template <typename Value>
const FlagSpec* flagForGetter(const CommandNode& command, std::string_view longName,
                              FlagKind kind, FlagRead<Value>& read) {
  const FlagSpec* flag = command.findFlag(longName);
  if (!flag) {
    read.error = "flag accessed but not defined: " + std::string(longName);
  } else if (flag->kind != kind) {
    read.error = "trying to get " + std::string(kindWord(kind)) + " value of flag of type " +
                 std::string(kindWord(flag->kind));
  } else {
    return flag;
  }
  read.fault = true;
  return nullptr;
}

}  // namespace

std::string_view kindWord(FlagKind kind) {
  switch (kind) {
    case FlagKind::String: return "string";
    case FlagKind::Ip: return "ip";
    case FlagKind::Count: return "count";
    case FlagKind::Bool: return "bool";
  }
  return "";
}

std::string zeroText(FlagKind kind) {
  switch (kind) {
    case FlagKind::String: return "";
    case FlagKind::Ip: return "<nil>";
    case FlagKind::Count: return "0";
    case FlagKind::Bool: return "false";
  }
  return "";
}

std::string FlagSpec::valueText() const {
  switch (kind) {
    case FlagKind::String: return text;
    case FlagKind::Ip: return formatIp(ip);
    case FlagKind::Count: return std::to_string(count);
    case FlagKind::Bool: return boolean ? "true" : "false";
  }
  return "";
}

std::string_view CommandNode::name() const {
  std::string_view line = use;
  return line.substr(0, line.find(' '));
}

std::string CommandNode::path() const {
  if (!parent) return std::string(name());
  return parent->path() + " " + std::string(name());
}

CommandNode& CommandNode::root() {
  CommandNode* node = this;
  while (node->parent) node = node->parent;
  return *node;
}

FlagSpec* CommandNode::findFlag(std::string_view longName) {
  for (FlagSpec& flag : flags)
    if (flag.name == longName) return &flag;
  return nullptr;
}

const FlagSpec* CommandNode::findFlag(std::string_view longName) const {
  return const_cast<CommandNode*>(this)->findFlag(longName);
}

FlagSpec* CommandNode::findShorthand(char shorthand) {
  if (shorthand == 0) return nullptr;
  for (FlagSpec& flag : flags)
    if (flag.shorthand == shorthand) return &flag;
  return nullptr;
}

void addChild(CommandNode& parent, CommandNode& child) {
  child.parent = &parent;
  parent.children.push_back(&child);
  parent.childrenSorted = false;
}

void removeChild(CommandNode& parent, CommandNode& child) {
  auto& children = parent.children;
  auto found = std::find(children.begin(), children.end(), &child);
  if (found == children.end()) return;
  children.erase(found);
  child.parent = nullptr;
}

FlagSpec& defineFlag(CommandNode& command, std::string name, char shorthand, FlagKind kind,
                     std::string help) {
  FlagSpec flag;
  flag.name = std::move(name);
  flag.shorthand = shorthand;
  flag.kind = kind;
  flag.defaultText = zeroText(kind);
  flag.noOptDefault = noOptDefaultOf(kind);
  flag.help = std::move(help);
  command.flags.push_back(std::move(flag));
  return command.flags.back();
}

void markRequired(CommandNode& command, std::string_view longName) {
  if (FlagSpec* flag = command.findFlag(longName)) flag->required = true;
}

FlagRead<std::string> getString(const CommandNode& command, std::string_view longName) {
  FlagRead<std::string> read;
  if (const FlagSpec* flag = flagForGetter(command, longName, FlagKind::String, read))
    read.value = flag->text;
  return read;
}

FlagRead<std::optional<IpAddress>> getIp(const CommandNode& command, std::string_view longName) {
  FlagRead<std::optional<IpAddress>> read;
  if (const FlagSpec* flag = flagForGetter(command, longName, FlagKind::Ip, read)) {
    read.value = flag->ip;
    if (!flag->ip) read.error = "invalid string being converted to IP address: <nil>";
  }
  return read;
}

FlagRead<std::int64_t> getCount(const CommandNode& command, std::string_view longName) {
  FlagRead<std::int64_t> read;
  if (const FlagSpec* flag = flagForGetter(command, longName, FlagKind::Count, read))
    read.value = flag->count;
  return read;
}

FlagRead<bool> getBool(const CommandNode& command, std::string_view longName) {
  FlagRead<bool> read;
  if (const FlagSpec* flag = flagForGetter(command, longName, FlagKind::Bool, read))
    read.value = flag->boolean;
  return read;
}

}  // namespace cli
