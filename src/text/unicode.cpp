/*
 * Converts between UTF-8 bytes and code points and classifies, trims and lower-cases text on top
 * of that, with constant range tables as the only shared data. Scanning loops call decodeUtf8 at a
 * position and step by the length it returns, which is at least 1 even for an invalid byte, so
 * they always advance. An invalid result carries the raw byte as its code, so callers test valid
 * before treating the code as a character.
 */
#include "text/unicode.h"

#include <algorithm>

#include "text/unicode_tables.h"

namespace text {

namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Whether c lies in one of the ascending, disjoint ranges.
bool inRanges(const unicode_tables::CodeRange* ranges, std::size_t count, char32_t c) {
  const auto* end = ranges + count;
  // The first range whose last code point is not below c.
  const auto* range = std::lower_bound(
      ranges, end, c, [](const unicode_tables::CodeRange& r, char32_t v) { return r.last < v; });
  // lower_bound compares only the upper ends, so a code point in a gap lands on the range after
  // it; the test of first rejects that one.
  return range != end && range->first <= c;
}

}  // namespace

Utf8Char decodeUtf8(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char lead = byte(0);
  const Utf8Char invalid{lead, 1, false};
  if (lead < 0x80) return {lead, 1, true};

  std::size_t length = 0;
  char32_t code = 0;
  char32_t smallest = 0;  // below this the sequence is an overlong form
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, smallest = 0x10000;
  } else {
    return invalid;
  }
  // Must precede the loop, which reads up to byte(length - 1). The subtraction cannot wrap because
  // pos lies inside the text.
  if (text.size() - pos < length) return invalid;
  for (std::size_t i = 1; i < length; ++i) {
    if (!isContinuation(byte(i))) return invalid;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // The bytes C0 AF give 0x2F, below 0x80 and so overlong; F4 90 80 80 give 0x110000, above the
  // last code point.
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return invalid;
  return {code, length, true};
}

std::size_t utf8PrefixLength(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  // A UTF-8 sequence is at most four bytes: its lead is at most three bytes back.
  std::size_t start = limit;
  while (start > 0 && limit - start < 3 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
    --start;
  const Utf8Char ch = decodeUtf8(text, start);
  // For "a" followed by E2 80 AE and limit 2, start steps back to 1; the character ends at 4, past
  // the limit, so 1 is returned. Stray or truncated bytes leave the cut at limit.
  return ch.valid && start + ch.length > limit ? start : limit;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool isPrintable(char32_t c) {
  if (c < 0x80) return c >= 0x20 && c < 0x7F;
  return inRanges(unicode_tables::kPrintable, unicode_tables::kPrintableCount, c);
}

bool isFormat(char32_t c) {
  // U+00AD is the lowest format character, so smaller code points skip the search.
  return c >= 0xAD && inRanges(unicode_tables::kFormat, unicode_tables::kFormatCount, c);
}

char32_t toLowerCodePoint(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
  using unicode_tables::kLower;
  const auto* end = kLower + unicode_tables::kLowerCount;
  const auto* run = std::lower_bound(
      kLower, end, c, [](const unicode_tables::LowerRun& r, char32_t v) { return r.last < v; });
  // In a run from U+0100 with stride 2, U+0101 leaves remainder 1: it lies between mapped code
  // points and stays unchanged.
  if (run == end || run->first > c || (c - run->first) % run->stride != 0) return c;
  // Signed arithmetic, since a mapping can go down: U+0130 becomes U+0069.
  return static_cast<char32_t>(static_cast<std::int32_t>(c) + run->delta);
}

bool isUnicodeSpace(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trimRightSpace(std::string_view text) {
  // Scan forwards: a trailing byte cannot be judged without knowing where its character starts.
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char ch = decodeUtf8(text, pos);
    pos += ch.length;
    // Invalid bytes count as content, so end moves past them too.
    if (!ch.valid || !isUnicodeSpace(ch.code)) end = pos;
  }
  return text.substr(0, end);
}

std::string_view trimSpace(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const Utf8Char ch = decodeUtf8(text, start);
    if (!ch.valid || !isUnicodeSpace(ch.code)) break;
    start += ch.length;
  }
  return trimRightSpace(text.substr(start));
}

std::string toLower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char ch = decodeUtf8(text, pos);
    if (ch.valid) {
      appendUtf8(out, toLowerCodePoint(ch.code));
    } else {
      // Copied raw: appendUtf8 would turn the byte FF into the two bytes C3 BF.
      out += text[pos];
    }
    pos += ch.length;
  }
  return out;
}

}  // namespace text
