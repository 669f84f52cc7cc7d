/*
 * Sorts a word by its leading dashes, then splits a flag word at its first "=". The parts are
 * views, so the text passed to readWord must outlive the Word.
 */
#include "cli/word_class.h"

namespace cli {

namespace {

WordClass classOf(std::string_view word) {
  if (word == "--") return WordClass::EndOfFlags;
  if (word.size() > 2 && word.starts_with("--")) return WordClass::LongFlag;
  if (word.size() > 1 && word[0] == '-' && word[1] != '-') return WordClass::ShortGroup;
  return WordClass::Plain;
}

}  // namespace

Word readWord(std::string_view text) {
  Word word;
  word.text = text;
  word.kind = classOf(text);
  if (!word.isFlag()) return word;
  word.body = text.substr(word.kind == WordClass::LongFlag ? 2 : 1);
  const std::size_t equals = word.body.find('=');
  // Without an "=", equals is npos and names becomes the whole body.
  word.names = word.body.substr(0, equals);
  if (equals != std::string_view::npos) word.value = word.body.substr(equals + 1);
  return word;
}

bool Word::mayNameCommand() const {
  return kind == WordClass::Plain && !text.empty() && text != "-";
}

// Needs a flag word. In "-cH=x" names is "cH", so index 2 of the text, counting the dash, is 'H'.
FlagReference Word::namedFlag() const {
  if (kind == WordClass::LongFlag) return {std::string(names), false};
  // The byte before the "=" or the end of the word; the leading dash when no shorthand precedes.
  return {std::string(1, text[names.size()]), true};
}

}  // namespace cli
