/*
 * Checks the UTF-8 decoder and encoder, the prefix cut, the character classes, trimming and
 * lower-casing, largely through tables of inputs with expected results. The inputs cluster at
 * boundaries: where the encoded length changes, just outside a class, and at malformed sequences.
 * One test inspects the generated tables themselves, because the binary searches give wrong
 * answers on unsorted data. Non-ASCII text is written as byte escapes, so the expectations are
 * exact bytes.
 */
#include "text/unicode.h"

#include <gtest/gtest.h>

#include "text/unicode_tables.h"

namespace text {
namespace {

// Each row is decoded at position 0 only. A malformed sequence must yield just its first byte,
// with length 1, so that a scanning caller looks at the following bytes again one by one.
TEST(DecodeUtf8, ReadsValidSequencesAndRefusesInvalidOnes) {
  const struct {
    std::string_view text;
    char32_t code;
    std::size_t length;
    bool valid;
  } cases[] = {
      {"a", 'a', 1, true},
      {"\xc3\xa9", 0xE9, 2, true},
      {"\xe2\x82\xac", 0x20AC, 3, true},
      {"\xf0\x9f\x98\x80", 0x1F600, 4, true},
      {"\xf4\x8f\xbf\xbf", 0x10FFFF, 4, true},
      {"\x80", 0x80, 1, false},  // stray continuation byte
      {"\xc3", 0xC3, 1, false},  // truncated
      {"\xe2\x82", 0xE2, 1, false},
      {"\xc3(", 0xC3, 1, false},     // not followed by a continuation byte
      {"\xc0\x80", 0xC0, 1, false},  // overlong
      {"\xe0\x80\xaf", 0xE0, 1, false},
      {"\xf0\x8f\xbf\xbf", 0xF0, 1, false},
      {"\xed\xa0\x80", 0xED, 1, false},      // surrogate
      {"\xf4\x90\x80\x80", 0xF4, 1, false},  // above U+10FFFF
      {"\xf8\x88\x80\x80\x80", 0xF8, 1, false},
      {"\xff", 0xFF, 1, false},
  };
  for (const auto& c : cases) {
    const Utf8Char ch = decodeUtf8(c.text, 0);
    EXPECT_EQ(ch.code, c.code) << testing::PrintToString(c.text);
    EXPECT_EQ(ch.length, c.length) << testing::PrintToString(c.text);
    EXPECT_EQ(ch.valid, c.valid) << testing::PrintToString(c.text);
  }
}

// The rows with stray bytes pin the limit on stepping back: with four 0x80 bytes after "ab" and
// limit 4, start goes from 4 to 1 and stops at 'b', which ends well before the limit, so all 4
// bytes are kept.
TEST(Utf8PrefixLength, NeverCutsACharacterInTwo) {
  const struct {
    std::string text;
    // kept is the expected result; it falls below limit when the text is shorter or when a valid
    // character straddles the cut.
    std::size_t limit, kept;
  } cases[] = {
      {"abc", 5, 3},
      {"abc", 3, 3},
      {"abcd", 3, 3},
      {"ab\xc3\xa9", 3, 2},          // é (2 bytes) would be cut after its lead
      {"a\xe2\x80\xae", 2, 1},       // U+202E (3 bytes) cut after one byte
      {"a\xe2\x80\xae", 3, 1},       // ... after two
      {"a\xe2\x80\xaez", 4, 4},      // a cut right after it keeps it
      {"\xf0\x9f\x98\x80!", 3, 0},   // an emoji (4 bytes) cut after three
      {"ab\x80\x80\x80\x80", 4, 4},  // stray continuation bytes are single bytes
      {"ab\xe2\x80z", 3, 3},         // a truncated sequence too
  };
  for (const auto& c : cases)
    EXPECT_EQ(utf8PrefixLength(c.text, c.limit), c.kept) << c.text << " at " << c.limit;
}

TEST(AppendUtf8, EncodesWhatDecodeReads) {
  // Both sides of each change in encoded length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF and
  // 0x10000, plus the lowest and highest code points. A round trip alone would miss an error
  // shared by encoder and decoder; the literal bytes in the DecodeUtf8 test guard against that.
  for (const char32_t c : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    std::string text;
    appendUtf8(text, c);
    const Utf8Char ch = decodeUtf8(text, 0);
    EXPECT_TRUE(ch.valid) << static_cast<unsigned>(c);
    EXPECT_EQ(ch.code, c);
    // The decoder must consume everything that was appended, so surplus bytes fail here.
    EXPECT_EQ(ch.length, text.size());
  }
}

TEST(IsUnicodeSpace, MatchesTheWhiteSpaceProperty) {
  for (const char32_t c : {0x09u, 0x0Au, 0x0Bu, 0x0Cu, 0x0Du, 0x20u, 0x85u, 0xA0u, 0x1680u, 0x2000u,
                           0x2005u, 0x200Au, 0x2028u, 0x2029u, 0x202Fu, 0x205Fu, 0x3000u}) {
    EXPECT_TRUE(isUnicodeSpace(c)) << std::hex << static_cast<unsigned>(c);
  }
  // Mostly direct neighbours of white space, such as U+1FFF and U+200B around the range U+2000 to
  // U+200A, which catch a bound that is off by one.
  for (const char32_t c : {0x00u, 0x08u, 0x0Eu, 0x1Fu, 0x21u, 0x84u, 0x86u, 0x180Eu, 0x1FFFu,
                           0x200Bu, 0x2027u, 0x2030u, 0x2060u, 0xFEFFu, 0x3001u}) {
    EXPECT_FALSE(isUnicodeSpace(c)) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(IsPrintable, LettersMarksNumbersPunctuationSymbolsAndTheAsciiSpace) {
  for (const char32_t c : {0x20u, 0x61u, 0x5Au, 0x7Eu, 0xA1u, 0xE9u, 0x301u, 0x660u, 0x20ACu,
                           0xFFFDu, 0x1F600u, 0x20000u, 0xE0100u}) {
    EXPECT_TRUE(isPrintable(c)) << std::hex << static_cast<unsigned>(c);
  }
  // U+00A0 and U+3000 are white space yet not printable, so quoting shows them as escapes. U+D800
  // can only be tested by passing the code point directly, as decodeUtf8 refuses surrogates.
  for (const char32_t c : {0x00u, 0x1Fu, 0x7Fu, 0x85u, 0xA0u, 0xADu, 0x378u, 0x2028u, 0x200Bu,
                           0x3000u, 0xD800u, 0xE000u, 0xFEFFu, 0xFFFFu, 0xF0000u, 0x10FFFFu}) {
    EXPECT_FALSE(isPrintable(c)) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(UnicodeTables, AreSortedAndDisjointForBinarySearch) {
  using namespace unicode_tables;
  for (std::size_t i = 0; i < kPrintableCount; ++i) {
    EXPECT_LE(kPrintable[i].first, kPrintable[i].last) << i;
    if (i > 0) {
      // Stricter than the search needs: at least one code point must separate two ranges, so
      // ranges that touch have to be merged into one.
      EXPECT_LT(kPrintable[i - 1].last + 1, kPrintable[i].first) << i;
    }
  }
  for (std::size_t i = 0; i < kLowerCount; ++i) {
    EXPECT_LE(kLower[i].first, kLower[i].last) << i;
    // toLowerCodePoint takes a remainder by stride, so a zero would divide by zero.
    EXPECT_GE(kLower[i].stride, 1u) << i;
    if (i > 0) {
      // Runs may touch, unlike the printable ranges, since neighbours can differ in delta or
      // stride.
      EXPECT_LT(kLower[i - 1].last, kLower[i].first) << i;
    }
  }
}

// An input and its exact expected bytes, shared by the trimming and lower-casing tests. The views
// point at string literals, which outlive the tests.
struct TextCase {
  std::string_view text;
  std::string_view expected;
};

// Some literals are split after a byte escape because a hex escape takes in all hex digits that
// follow: "\xa0a" would be read as one escape, not as a byte and the letter a.
TEST(TrimSpace, DropsUnicodeWhiteSpaceAtBothEnds) {
  const TextCase cases[] = {
      {"", ""},
      {"   ", ""},
      {"a", "a"},
      {" 10.0.0.5 ", "10.0.0.5"},
      {"\t\n x y \r\n", "x y"},
      {"\xc2\xa0"
       "a\xe3\x80\x80",
       "a"},
      {"\xe2\x80\xa8"
       "a b\xc2\x85",
       "a b"},
      {"\xe2\x80\x8b"
       "a\xe2\x80\x8b",
       "\xe2\x80\x8b"
       "a\xe2\x80\x8b"},  // zero width space
      {"\xa0"
       "a\xa0",
       "\xa0"
       "a\xa0"},                   // bare bytes, not U+00A0
      {" \xe3\x80 ", "\xe3\x80"},  // truncated U+3000
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trimSpace(c.text), c.expected) << testing::PrintToString(c.text);
  }
}

// In "a \xc2 " the lone lead byte is invalid and therefore content: it protects the space before
// it, and only the last space goes.
TEST(TrimRightSpace, DropsTrailingWhiteSpaceOnly) {
  const TextCase cases[] = {
      {"", ""},           {"  a  ", "  a"},      {"a\xc2\xa0\xe3\x80\x80", "a"},
      {"a\xc2", "a\xc2"}, {"a \xc2 ", "a \xc2"}, {"a\xe2\x80\x8b", "a\xe2\x80\x8b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trimRightSpace(c.text), c.expected) << testing::PrintToString(c.text);
  }
}

// Several results differ in length from their input, such as the Kelvin sign, three bytes that
// become one. The alternating row covers a stride of 2: U+0100 and U+0102 each move up by one,
// while U+0101 between them stays.
TEST(ToLower, MapsEachCharacterToItsSimpleLowerCase) {
  const TextCase cases[] = {
      {"", ""},
      {"Instance", "instance"},
      {"HeLLo-123_Z", "hello-123_z"},
      {"\xc3\x80\xc3\x89\xc3\x8e\xc3\x9e", "\xc3\xa0\xc3\xa9\xc3\xae\xc3\xbe"},  // ÀÉÎÞ
      {"\xc3\x97", "\xc3\x97"},  // multiplication sign sits among capitals
      {"\xc4\x80\xc4\x81\xc4\x82", "\xc4\x81\xc4\x81\xc4\x83"},  // alternating Latin Extended-A
      {"\xce\xa3\xce\x91\xce\xa3", "\xcf\x83\xce\xb1\xcf\x83"},  // ΣΑΣ, no final-sigma rule
      {"\xc4\xb0", "i"},                                         // İ: its simple mapping, plain i
      {"\xe2\x84\xaa", "k"},                                     // Kelvin sign
      {"\xe2\x84\xa6", "\xcf\x89"},                              // Ohm sign to omega
      {"\xe1\xba\x9e", "\xc3\x9f"},                              // capital sharp s
      {"\xc3\x9f", "\xc3\x9f"},                  // sharp s has no simpler lower case
      {"\xc7\x85", "\xc7\x86"},                  // title-case digraph
      {"\xe2\x85\xa7", "\xe2\x85\xb7"},          // Roman numeral eight
      {"\xe1\x8e\xa0", "\xea\xad\xb0"},          // Cherokee
      {"\xf0\x90\x90\x80", "\xf0\x90\x90\xa8"},  // Deseret, four bytes
      {"A\xff"
       "B\xc3",
       "a\xff"
       "b\xc3"},                 // invalid bytes kept
      {"\xc0\x81", "\xc0\x81"},  // overlong 'A' is not a letter
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toLower(c.text), c.expected) << testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace text
