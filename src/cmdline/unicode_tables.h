// Character tables generated from the Unicode database by scripts/gen_unicode_tables.py.
// Plain constant arrays: nothing is built at start-up.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cmdline::unicode_tables {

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

/// Simple lower-case mappings, ascending and disjoint.
extern const LowerRun kLower[];
extern const std::size_t kLowerCount;

}  // namespace cmdline::unicode_tables
