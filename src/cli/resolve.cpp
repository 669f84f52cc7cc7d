#include "cli/resolve.h"

#include <optional>

#include "cli/word_class.h"

namespace cli {

namespace {

// Whether a flag of the command, found by this lookup, takes no value word of its own.
bool takesNoValue(const FlagSpec* flag) { return flag && flag->noOptDefault.has_value(); }

}  // namespace

// Flags hide their value words: "--hostname web1", "-H web1".
std::optional<std::size_t> firstCommandWord(const CommandNode& command,
                                            const std::vector<std::string>& words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Word word = readWord(words[i]);
    if (word.kind == WordClass::EndOfFlags) return std::nullopt;
    if (word.mayNameCommand()) return i;
    // "--name=value", "-c=3" and groups such as "-cc" or "-Hweb1" carry their values.
    if (!word.isFlag() || word.value) continue;
    const FlagSpec* flag = nullptr;
    if (word.kind == WordClass::LongFlag) {
      flag = command.findFlag(word.names);
    } else if (word.names.size() == 1) {
      flag = command.findShorthand(word.names[0]);
    } else {
      continue;
    }
    if (!takesNoValue(flag)) ++i;  // the flag's value
  }
  return std::nullopt;
}

namespace {

const CommandNode* findSubcommand(const CommandNode& command, std::string_view word) {
  for (CommandNode* child : command.children) {
    if (child->name() == word) return child;
    for (const std::string& alias : child->aliases)
      if (alias == word) return child;
  }
  return nullptr;
}

}  // namespace

Resolution resolve(const CommandNode& root, const std::vector<std::string>& words) {
  Resolution result;
  result.remaining = words;
  result.calledAs.emplace_back(root.name());
  const CommandNode* current = &root;
  while (true) {
    std::optional<std::size_t> candidate = firstCommandWord(*current, result.remaining);
    if (!candidate) break;
    const CommandNode* next = findSubcommand(*current, result.remaining[*candidate]);
    if (!next) break;
    result.calledAs.push_back(result.remaining[*candidate]);
    result.remaining.erase(result.remaining.begin() + static_cast<std::ptrdiff_t>(*candidate));
    current = next;
  }
  result.command = current;

  // Only the root refuses a word that names none of its subcommands.
  if (current == &root && current->validator.kind == ArgsValidator::Kind::None &&
      !current->children.empty()) {
    if (std::optional<std::size_t> candidate = firstCommandWord(*current, result.remaining)) {
      result.unmatched = result.remaining[*candidate];
    }
  }
  return result;
}

}  // namespace cli
