#include "cli/completion/candidates.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "cli/completion/directive.h"
#include "cli/help.h"
#include "cli/parse.h"
#include "cli/resolve.h"
#include "cli/word_class.h"

namespace cli {

namespace {

// ["a" "b"] is written "[a b]", the way the error texts show a list of words.
std::string bracketList(const std::vector<std::string>& words) {
  std::string text = "[";
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += ' ';
    text += words[i];
  }
  return text + "]";
}

enum class FlagChoice { RequiredOnly, Any };

// "--name\thelp" and "-x\thelp" for each flag not given yet whose form begins with the prefix,
// in byte order of the long names. Returns how many candidates were added.
std::size_t appendFlagCandidates(const FlagValues& given, std::string_view prefix,
                                 FlagChoice choice, std::vector<std::string>& candidates) {
  std::vector<const FlagSpec*> flags;
  for (const FlagValue& flag : given.all()) {
    if (flag.changed) continue;
    if (choice == FlagChoice::RequiredOnly && !flag.definition.required) continue;
    flags.push_back(&flag.definition);
  }
  std::sort(flags.begin(), flags.end(),
            [](const FlagSpec* a, const FlagSpec* b) { return a->name < b->name; });

  const std::size_t before = candidates.size();
  for (const FlagSpec* flag : flags) {
    std::string longForm = "--" + flag->name;
    if (longForm.starts_with(prefix)) candidates.push_back(longForm + "\t" + flag->help);
    if (flag->shorthand != 0) {
      std::string shortForm = {'-', flag->shorthand};
      if (shortForm.starts_with(prefix)) candidates.push_back(shortForm + "\t" + flag->help);
    }
  }
  return candidates.size() - before;
}

// Whether going over the words again, from the values a first pass left, could come out
// otherwise than the first pass: only a counter pushed past its largest value can, and only one
// that ended within as many steps of it as the words have bytes (each step is a shorthand or a
// flag word).
bool secondPassMayDiffer(const ParseResult& first, const std::vector<std::string>& words) {
  std::int64_t steps = 0;
  for (const std::string& word : words) steps += static_cast<std::int64_t>(word.size());
  for (const FlagValue& flag : first.flags.all()) {
    if (flag.definition.kind != FlagKind::Count) continue;
    if (flag.count > std::numeric_limits<std::int64_t>::max() - steps) return true;
  }
  return false;
}

// One completion request, worked through step by step. The members hold what the steps learn.
class CompletionRequest {
 public:
  CompletionRequest(const CommandNode& root, const std::vector<std::string>& words)
      : root_(root), typed_(words.begin(), words.end() - 1), toComplete_(words.back()) {}

  CandidateResult run() {
    Resolution resolution = resolve(root_, typed_);
    if (resolution.failed()) {
      return failure("unable to find a command for arguments: " + bracketList(typed_));
    }
    target_ = resolution.command;
    remaining_ = std::move(resolution.remaining);
    // The target knows its help flag, as the command that runs does.
    flags_.emplace(*target_, HelpFlag::With);

    findFlagValuePosition();
    if (Error error = parseRemaining()) return failure(*error);

    if (const FlagValue* help = flags_->find("help"); help != nullptr && help->changed) {
      return answer(kDirectiveNoFileComp);
    }
    if (completingFlagName()) return flagNames();
    if (completingValue_) {
      // No flag of this program proposes values; the shell falls back to file names.
      return answer(kDirectiveDefault);
    }
    return commandsAndArguments();
  }

 private:
  static CandidateResult failure(std::string text) {
    CandidateResult result;
    result.completions.directive = kDirectiveDefault;
    result.error = std::move(text);
    return result;
  }

  static CandidateResult answer(int directive) {
    CandidateResult result;
    result.completions.directive = directive;
    return result;
  }

  // Required flags first: they are what the command still needs.
  CandidateResult flagNames() const {
    CandidateResult result = answer(kDirectiveNoFileComp);
    std::vector<std::string>& candidates = result.completions.candidates;
    if (appendFlagCandidates(*flags_, toComplete_, FlagChoice::RequiredOnly, candidates) == 0) {
      appendFlagCandidates(*flags_, toComplete_, FlagChoice::Any, candidates);
    }
    return result;
  }

  // Subcommands while no argument or flag of the target was typed, the required flags still
  // missing, then what the target proposes for its arguments.
  CandidateResult commandsAndArguments() const {
    CandidateResult result = answer(kDirectiveDefault);
    Completions& out = result.completions;
    if (positional_.empty() && !anyOwnFlagGiven()) {
      if (appendSubcommandCandidates(*target_, toComplete_, out.candidates)) {
        out.directive = kDirectiveNoFileComp;
      }
    }
    appendFlagCandidates(*flags_, toComplete_, FlagChoice::RequiredOnly, out.candidates);

    if (target_->argumentCompletion) {
      Completions arguments = target_->argumentCompletion(*target_, positional_, toComplete_);
      out.candidates.insert(out.candidates.end(), arguments.candidates.begin(),
                            arguments.candidates.end());
      out.directive = arguments.directive;
    }
    return result;
  }

  const FlagValue* lookUp(const FlagReference& reference) {
    if (reference.isShorthand) return flags_->findShorthand(reference.name[0]);
    return flags_->find(reference.name);
  }

  void rememberUnknown(const FlagReference& reference) {
    unknownFlag_ = "Subcommand '" + std::string(target_->name()) + "' does not support flag '" +
                   reference.name + "'";
  }

  // Does the cursor stand on a flag's value? Either inside the word ("--freq=0 2", "-f=x"), or
  // in the word after a flag that takes a value ("-f" "").
  void findFlagValuePosition() {
    const Word word = readWord(toComplete_);
    if (word.isFlag() && word.value) {
      const FlagReference reference = word.namedFlag();
      if (lookUp(reference) == nullptr) return rememberUnknown(reference);
      completingValue_ = true;
      toComplete_ = std::string(*word.value);
      return;
    }
    if (word.begunAsFlag() || remaining_.empty()) return;
    const Word last = readWord(remaining_.back());
    if (!last.isFlag() || last.value) return;

    const FlagReference reference = last.namedFlag();
    const FlagValue* flag = lookUp(reference);
    if (flag == nullptr) return rememberUnknown(reference);
    // A bool or a counter given alone takes no value: the word is an ordinary flag.
    if (flag->definition.noOptDefault) return;
    completingValue_ = true;
    remaining_.pop_back();
  }

  // Parses the remaining words as the target's flags, once; the parse tells whether a "--"
  // among them ended the flags. The answers are those of two passes over one command's flags,
  // the second going on from the values the first left (a counter counts on), so the words are
  // gone over again where that could change the outcome (secondPassMayDiffer), and only there.
  Error parseRemaining() {
    if (target_->flagParsingDisabled) {
      positional_ = remaining_;
      return unknownFlag_;
    }
    ParseResult parsed = parseFlags(std::move(*flags_), remaining_);
    if (secondPassMayDiffer(parsed, remaining_)) {
      parsed = parseFlags(std::move(parsed.flags), remaining_);
    }
    if (parsed.error) {
      return "Error while parsing flags from args " + bracketList(remaining_) + ": " +
             *parsed.error;
    }
    flags_ = std::move(parsed.flags);
    positional_ = std::move(parsed.positional);
    flagsEnded_ = parsed.endOfFlags.has_value();
    if (flagsEnded_) {
      // After "--" the word being completed is an argument, whatever it looks like.
      completingValue_ = false;
      return std::nullopt;
    }
    return unknownFlag_;
  }

  // "-", "--", "--na", "-c": a flag word without a value, or what begins one.
  bool completingFlagName() const {
    const Word word = readWord(toComplete_);
    return !completingValue_ && !flagsEnded_ && word.begunAsFlag() && !word.value;
  }

  bool anyOwnFlagGiven() const {
    return std::any_of(flags_->all().begin(), flags_->all().end(),
                       [](const FlagValue& flag) { return flag.changed; });
  }

  const CommandNode& root_;
  std::vector<std::string> typed_;
  std::string toComplete_;

  const CommandNode* target_ = nullptr;
  std::optional<FlagValues> flags_;  // the target's flags with its help flag; parsed values
  std::vector<std::string> remaining_;
  std::vector<std::string> positional_;
  bool completingValue_ = false;  // the word being completed is a flag's value
  Error unknownFlag_;             // a flag word naming no flag of the target
  bool flagsEnded_ = false;       // a "--" among the typed words ended the flags
};

}  // namespace

bool appendSubcommandCandidates(const CommandNode& command, std::string_view prefix,
                                std::vector<std::string>& candidates) {
  bool any = false;
  for (CommandNode* child : sortedChildren(command)) {
    if (!isAvailable(*child) && child->role != CommandRole::Help) continue;
    any = true;
    if (child->name().starts_with(prefix)) {
      candidates.push_back(std::string(child->name()) + "\t" + child->shortDescription);
    }
  }
  return any;
}

CandidateResult computeCandidates(const CommandNode& root, const std::vector<std::string>& words) {
  return CompletionRequest(root, words).run();
}

}  // namespace cli
