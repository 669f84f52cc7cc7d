#include "text/quote.h"

#include "text/unicode.h"

namespace text {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void appendHex(std::string& out, char32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out += kHexDigits[(value >> shift) & 0xF];
  }
}

// Appends the escape of one character: \a \b \f \n \r \t \v, else \xNN below U+0020 and for
// DEL, \uNNNN up to U+FFFF, \UNNNNNNNN above.
void appendEscape(std::string& out, char32_t c) {
  switch (c) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: break;
  }
  if (c < 0x20 || c == 0x7F) {
    out += "\\x";
    appendHex(out, c, 2);
  } else if (c < 0x10000) {
    out += "\\u";
    appendHex(out, c, 4);
  } else {
    out += "\\U";
    appendHex(out, c, 8);
  }
}

// Appends an invalid UTF-8 byte as \xNN.
void appendInvalidByte(std::string& out, char32_t byte) {
  out += "\\x";
  appendHex(out, byte, 2);
}

// Appends one valid character, escaped unless printable. `quoteMark` is the delimiter in use,
// which gets a backslash like the backslash itself.
void appendEscaped(std::string& out, char32_t c, char quoteMark) {
  if (c == static_cast<char32_t>(quoteMark) || c == '\\') {
    out += '\\';
    out += static_cast<char>(c);
    return;
  }
  if (isPrintable(c)) {
    appendUtf8(out, c);
    return;
  }
  appendEscape(out, c);
}

// What a terminal acts on instead of showing it: C0 controls other than line feed and tab,
// DEL, C1 controls, format characters (which reorder or hide what is shown), and the line and
// paragraph separators U+2028 and U+2029 (line breaks wherever Unicode's line breaking is
// followed: a server could start a line of its own making inside the error line).
bool actsOnTerminal(char32_t c) {
  if (c < 0x20) return c != '\n' && c != '\t';
  return (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || isFormat(c);
}

bool breaksLineOrActsOnTerminal(char32_t c) { return c == '\n' || c == '\t' || actsOnTerminal(c); }

// The text with the characters `escaped` picks, and bytes that are not UTF-8, escaped.
std::string escapeWhere(std::string_view text, bool (*escaped)(char32_t)) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char ch = decodeUtf8(text, pos);
    if (!ch.valid) {
      appendInvalidByte(out, ch.code);
    } else if (escaped(ch.code)) {
      appendEscape(out, ch.code);
    } else {
      out += text.substr(pos, ch.length);
    }
    pos += ch.length;
  }
  return out;
}

bool isControlForTopic(char32_t c) { return (c < 0x20 && c != '\t') || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char ch = decodeUtf8(text, pos);
    if (ch.valid) {
      appendEscaped(out, ch.code, '"');
    } else {
      appendInvalidByte(out, ch.code);
    }
    pos += ch.length;
  }
  out += '"';
  return out;
}

std::string leftOutText(std::size_t count, std::string_view unit) {
  std::string text = "\xe2\x80\xa6 (";  // an ellipsis, U+2026
  text += std::to_string(count);
  text += " more ";
  text += unit;
  if (count != 1) text += 's';
  text += ')';
  return text;
}

std::string quoteByte(unsigned char byte) {
  std::string out = "'";
  appendEscaped(out, byte, '\'');
  out += '\'';
  return out;
}

std::string quoteTopicWord(std::string_view word) {
  for (std::size_t pos = 0; pos < word.size();) {
    const Utf8Char ch = decodeUtf8(word, pos);
    if (!ch.valid || ch.code == '`' || ch.code == 0xFEFF || isControlForTopic(ch.code)) {
      return quote(word);
    }
    pos += ch.length;
  }
  std::string out;
  out.reserve(word.size() + 2);
  out += '`';
  out += word;
  out += '`';
  return out;
}

std::string escapeForTerminal(std::string_view text) { return escapeWhere(text, actsOnTerminal); }

std::string escapeLineForTerminal(std::string_view text) {
  return escapeWhere(text, breaksLineOrActsOnTerminal);
}

}  // namespace text
