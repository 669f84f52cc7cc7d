// Quoting of texts for messages: every "%q" of the program, the command line's and the HTTP
// client's alike, the words of help topics, and server text shown on the terminal.
#pragma once

#include <string>
#include <string_view>

namespace text {

/// The text between double quotes; a backslash before '"' and '\\'; control characters,
/// invalid UTF-8 bytes and non-printable characters as backslash escapes
/// (\a \b \f \n \r \t \v, \xNN, \uNNNN, \UNNNNNNNN). Printable UTF-8 stays as it is.
std::string quote(std::string_view text);

/// The text with what a terminal would act on escaped as quote() escapes it: C0 controls other
/// than line feed and tab (\r, \b, \x1b), DEL, C1 controls (\u009b), format characters such
/// as the bidirectional overrides (\u202e) and the byte-order mark, the line and paragraph
/// separators (\u2028, \u2029), and bytes that are not UTF-8 (\xff). Everything else, backslashes
/// included, stays byte for byte; no quotes are added.
std::string escapeForTerminal(std::string_view text);

/// escapeForTerminal, with line feeds and tabs escaped too (\n, \t): a text that must stay one
/// line whatever its source, such as the cause of a failed exchange.
std::string escapeLineForTerminal(std::string_view text);

/// What a shortened text says after the part it shows: "… (N more bytes)" for the unit
/// "byte", "… (1 more field)" for one field.
std::string leftOutText(std::size_t count, std::string_view unit);

/// The character whose code is this byte (so 0xC3 is U+00C3), between single quotes,
/// escaped like quote() when not printable; a single quote becomes \'.
std::string quoteByte(unsigned char byte);

/// The word between back-quotes, unless it contains a back-quote, a control character other
/// than tab, invalid UTF-8 or a byte-order mark; then quote(word).
std::string quoteTopicWord(std::string_view word);

}  // namespace text
