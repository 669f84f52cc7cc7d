// Text made safe for roff input: the escapes a manual page needs around the program's own texts.
#pragma once

#include <string>
#include <string_view>

namespace manpages {

/// The text with backslashes, hyphens and every character outside ASCII written as roff escapes
/// ("\e", "\-", "\[u2588]"), so that groff and mandoc render it the same and a hyphen stays a
/// hyphen-minus when copied out of the page. Line feeds are kept as they are.
std::string escape(std::string_view text);

/// One input line of text: escaped, without trailing blanks, and guarded with "\&" when it would
/// otherwise start with a control character ("." or "'").
std::string textLine(std::string_view text);

/// Text to be filled: escaped and broken at blanks into input lines of at most 80 bytes (a
/// longer word stays whole), each guarded as textLine does and ended with a line feed.
std::string filledLines(std::string_view text);

}  // namespace manpages
