/*
 * Builds and queries the command records. addChild and removeChild link nodes through raw
 * pointers, defineFlag and markRequired fill a node's flag list, and the lookups walk what those
 * left behind. A parent carries two child lists, one in order of addition and one sorted by name,
 * which have to change together. A name is cut from the use line on demand, so the use line must
 * be set before a node is added under a parent and left alone afterwards.
 */
#include "cli/command.h"

#include <algorithm>

namespace cli {

namespace {

std::optional<std::string> noOptDefaultOf(FlagKind kind) {
  if (kind == FlagKind::Bool) return "true";
  if (kind == FlagKind::Count) return "+1";
  return std::nullopt;
}

}  // namespace

std::string_view kindWord(FlagKind kind) {
  switch (kind) {
    case FlagKind::String: return "string";
    case FlagKind::Ip: return "ip";
    case FlagKind::Count: return "count";
    case FlagKind::Bool: return "bool";
  }
  // Reached only by a value outside the enumerators. With no default label, a compiler can warn
  // when a new kind lacks its case.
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

std::string CommandNode::description() const {
  // A writer that returns empty text falls back to the short description, not to longDescription.
  std::string text = writeLongDescription ? writeLongDescription(*this) : longDescription;
  return text.empty() ? shortDescription : text;
}

std::string_view CommandNode::name() const {
  std::string_view line = use;
  // Without a space, find gives npos and the whole line is kept: "hov" and "hov [flags]" both give
  // "hov". The view points into use, so it lasts no longer than that string.
  return line.substr(0, line.find(' '));
}

std::string CommandNode::path() const {
  if (!parent) return std::string(name());
  return parent->path() + " " + std::string(name());
}

const CommandNode& CommandNode::root() const {
  const CommandNode* node = this;
  while (node->parent) node = node->parent;
  return *node;
}

CommandNode& CommandNode::root() {
  CommandNode* node = this;
  while (node->parent) node = node->parent;
  return *node;
}

const FlagSpec* CommandNode::findFlag(std::string_view longName) const {
  for (const FlagSpec& flag : flags)
    if (flag.name == longName) return &flag;
  return nullptr;
}

const FlagSpec* CommandNode::findShorthand(char shorthand) const {
  // Zero marks a flag without a shorthand, so a search for it would otherwise return the first
  // such flag.
  if (shorthand == 0) return nullptr;
  for (const FlagSpec& flag : flags)
    if (flag.shorthand == shorthand) return &flag;
  return nullptr;
}

void addChild(CommandNode& parent, CommandNode& child) {
  child.parent = &parent;
  parent.children.push_back(&child);
  // After the children of the same name: the order a stable sort of the additions gives.
  auto& byName = parent.childrenByName;
  // The binary search needs byName already sorted. It stops at the first greater name: a second
  // "b" added to a, b, c goes in before c.
  auto place = std::upper_bound(
      byName.begin(), byName.end(), child.name(),
      [](std::string_view name, const CommandNode* other) { return name < other->name(); });
  byName.insert(place, &child);
}

void removeChild(CommandNode& parent, CommandNode& child) {
  auto& children = parent.children;
  auto found = std::find(children.begin(), children.end(), &child);
  if (found == children.end()) return;
  children.erase(found);
  auto& byName = parent.childrenByName;
  // addChild puts a child in both lists, so one found in children is expected here too. The search
  // compares addresses, which leaves a sibling of the same name in place.
  byName.erase(std::find(byName.begin(), byName.end(), &child));
  child.parent = nullptr;
}

std::vector<FlagSpec> knownFlags(const CommandNode& command, HelpFlag help) {
  // A copy, so the added help flag never enters the command's own list.
  std::vector<FlagSpec> flags = command.flags;
  if (help == HelpFlag::With && !command.findFlag("help")) {
    FlagSpec flag;
    flag.name = "help";
    flag.shorthand = 'h';
    flag.kind = FlagKind::Bool;
    flag.defaultText = zeroText(FlagKind::Bool);
    flag.noOptDefault = noOptDefaultOf(FlagKind::Bool);
    flag.help = "help for " + std::string(command.name());
    flags.push_back(std::move(flag));
  }
  return flags;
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
  // The reference points into the vector and may dangle once another flag is defined on the same
  // command.
  return command.flags.back();
}

void markRequired(CommandNode& command, std::string_view longName) {
  for (FlagSpec& flag : command.flags)
    if (flag.name == longName) {
      flag.required = true;
      return;
    }
}

}  // namespace cli
