// The few Unicode operations the program needs, on UTF-8 bytes: the one UTF-8 decoder of the
// program, printable and format characters, white space and lower case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

/// One character read from UTF-8 text: its code point and how many bytes it took.
struct Utf8Char {
  char32_t code = 0;
  std::size_t length = 1;
  bool valid = false;
};

/// The character starting at byte `pos` (which must be inside the text). An invalid byte
/// (a stray continuation byte, a truncated or overlong sequence, a surrogate or a value above
/// U+10FFFF) gives valid == false with length 1 and the byte value as code.
Utf8Char decodeUtf8(std::string_view text, std::size_t pos);

/// How many of the text's first bytes, at most `limit`, to keep so that no character is cut
/// in two: a cut at `limit` inside a valid UTF-8 sequence moves back to where it starts.
std::size_t utf8PrefixLength(std::string_view text, std::size_t limit);

/// Appends the UTF-8 encoding of a code point (at most U+10FFFF).
void appendUtf8(std::string& out, char32_t c);

/// Whether the character is printable: a letter, mark, number, punctuation, symbol or the ASCII
/// space. Other spaces, format and control characters, unassigned, private-use and surrogate
/// code points are not.
bool isPrintable(char32_t c);

/// Whether the character is a format character (general category Cf): the bidirectional marks,
/// embeddings, overrides and isolates, zero-width joiners and spaces, the byte-order mark, ...
bool isFormat(char32_t c);

/// The simple lower-case mapping of a code point, or the code point itself.
char32_t toLowerCodePoint(char32_t c);

/// Whether the code point is Unicode white space.
bool isUnicodeSpace(char32_t c);

/// The text without leading and trailing Unicode white space. Invalid bytes are not space.
std::string_view trimSpace(std::string_view text);
/// The text without trailing Unicode white space.
std::string_view trimRightSpace(std::string_view text);

/// Each valid UTF-8 character lower-cased by its one-to-one Unicode mapping (İ becomes i);
/// invalid bytes are kept as they are.
std::string toLower(std::string_view text);

}  // namespace text
