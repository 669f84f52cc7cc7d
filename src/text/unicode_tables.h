// Character tables generated from the Unicode Character Database by
// scripts/gen_unicode_tables.py; the first line of unicode_tables.cpp names the Unicode version
// and the data. Plain constant arrays: nothing is built at start-up.
#pragma once

#include <cstddef>
#include <cstdint>

namespace text::unicode_tables {

/// Code points first..last, both included.
struct CodeRange {
  char32_t first;
  char32_t last;
};

/// Code points first, first + stride, ... up to last lower-case to code point + delta.
struct LowerRun {
  char32_t first;
  char32_t last;
  std::int32_t delta;
  std::uint32_t stride;
};

/// Printable characters (letters, marks, numbers, punctuation, symbols, ASCII space), ascending.
extern const CodeRange kPrintable[];
extern const std::size_t kPrintableCount;

/// Format characters (general category Cf), ascending.
extern const CodeRange kFormat[];
extern const std::size_t kFormatCount;

/// Simple lower-case mappings, ascending and disjoint.
extern const LowerRun kLower[];
extern const std::size_t kLowerCount;

}  // namespace text::unicode_tables
