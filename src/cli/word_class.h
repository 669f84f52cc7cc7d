// The grammar of one command-line word: its class, and for a flag word the names and the value
// it carries. Parsing, resolution and completion read words only through readWord.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cli {

enum class WordClass {
  EndOfFlags,  // exactly "--"
  LongFlag,    // "--name", "--name=value", "---x": begins with "--", longer than two bytes
  ShortGroup,  // "-H", "-ccc", "-Hweb1", "-c=3": begins with "-", longer than one byte, second
               // byte not "-"
  Plain,       // everything else: "", "-", and every word that does not begin with "-"
};

/// A flag as a word names it: a long name, or a single shorthand character.
struct FlagReference {
  std::string name;
  bool isShorthand = false;
};

/// One word as the grammar reads it; the views point into the word.
struct Word {
  std::string_view text;  // the whole word
  WordClass kind = WordClass::Plain;
  /// A flag word's text after its dashes: "copies=3" in "--copies=3", "cf=x" in "-cf=x".
  std::string_view body;
  /// The body up to its first "=": the long name ("copies"), or the group's shorthands ("cf").
  std::string_view names;
  /// The body after its first "=", when it holds one ("3", "x").
  std::optional<std::string_view> value;

  bool isFlag() const { return kind == WordClass::LongFlag || kind == WordClass::ShortGroup; }
  /// A word begun as a flag: a flag word, "--", or a lone "-" on its way to becoming one.
  bool begunAsFlag() const { return kind != WordClass::Plain || text == "-"; }
  /// A plain word that may name a command: neither empty nor a lone "-".
  bool mayNameCommand() const;
  /// The flag a flag word names for completion: the long name, or the last shorthand before
  /// the "=" ("-cH" and "-cH=x" name 'H'; "-=x" names the dash itself, which is no shorthand).
  FlagReference namedFlag() const;
};

Word readWord(std::string_view word);

}  // namespace cli
