// Small readers of the word being completed and of the word before it, used to find out whether
// the cursor stands on a flag's value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cli {

/// A flag as a word names it: a long name, or a single shorthand character.
struct FlagReference {
  std::string name;
  bool isShorthand = false;
};

/// "--name" with at least one character after the dashes, or "-x..." whose second character is
/// not a dash: "--copies", "-c", "-Hweb1" are flag words; "--", "-" and "" are not.
bool isFlagWord(std::string_view word);

/// The flag a flag word without "=" names: "--copies" names copies, "-cH" names the shorthand 'H'
/// (its last character).
FlagReference flagNamedByWord(std::string_view word);

/// A flag assignment "--name=value" or "-x=value" being completed: the flag and the text after the
/// first "=" ("--freq=0 2" gives freq and "0 2"; "-cf=x" gives 'f' and "x"). None when the word
/// does not begin with "-" or holds no "=".
struct FlagAssignment {
  FlagReference flag;
  std::string value;
};
std::optional<FlagAssignment> flagAssignment(std::string_view word);

}  // namespace cli
