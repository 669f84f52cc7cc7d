/*
 * Converts between duration texts and a signed 64-bit count of nanoseconds, using integers alone.
 * Reading takes a trailing unit letter off first, then scales the whole part and the fraction
 * separately and adds them, with a range check before the steps that could pass the limit. Writing
 * tries hours, then minutes, and falls back to seconds.
 */
#include "text/duration.h"

#include <cstdint>
#include <limits>

namespace text {

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

std::optional<std::int64_t> nanosPerUnit(char unit) {
  switch (unit) {
    case 's': return kNanosPerSecond;
    case 'm': return 60 * kNanosPerSecond;
    case 'h': return 3600 * kNanosPerSecond;
    default: return std::nullopt;
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::chrono::nanoseconds> readDuration(std::string_view text) {
  std::int64_t unit = kNanosPerSecond;
  if (!text.empty() && !isDigit(text.back())) {
    const std::optional<std::int64_t> named = nanosPerUnit(text.back());
    if (!named) return std::nullopt;
    unit = *named;
    text.remove_suffix(1);
  }
  // A second point stays in the fraction, where the digit check refuses it.
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() || (point != std::string_view::npos && fraction.empty())) return std::nullopt;

  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t count = 0;  // whole units
  for (char c : whole) {
    if (!isDigit(c)) return std::nullopt;
    const int digit = c - '0';
    // Tested before multiplying, because signed overflow is undefined behaviour.
    if (count > (kMax - digit) / 10) return std::nullopt;
    count = count * 10 + digit;
  }
  if (count > kMax / unit) return std::nullopt;
  std::int64_t nanos = count * unit;

  // The fraction of one unit, in nanoseconds: each digit is worth a tenth of the one before.
  std::int64_t part = 0;
  std::int64_t scale = unit;
  for (char c : fraction) {
    if (!isDigit(c)) return std::nullopt;
    // For "1.5m" the scale drops from 60 to 6 seconds, so the 5 adds 30. Once it reaches 0,
    // further digits are still checked but add nothing.
    scale /= 10;
    part += (c - '0') * scale;
  }
  if (nanos > kMax - part) return std::nullopt;
  nanos += part;
  return std::chrono::nanoseconds(nanos);
}

std::string formatDuration(std::chrono::nanoseconds duration) {
  const std::int64_t nanos = duration.count();
  // Zero divides evenly by any unit; the test for a positive count keeps it "0s".
  if (nanos > 0 && nanos % (3600 * kNanosPerSecond) == 0)
    return std::to_string(nanos / (3600 * kNanosPerSecond)) + "h";
  if (nanos > 0 && nanos % (60 * kNanosPerSecond) == 0)
    return std::to_string(nanos / (60 * kNanosPerSecond)) + "m";
  std::string text = std::to_string(nanos / kNanosPerSecond);
  std::int64_t rest = nanos % kNanosPerSecond;
  if (rest != 0) {
    std::string digits = std::to_string(rest);
    // Restores leading zeros: 1 ms leaves 1000000, padded to "001000000" and trimmed to "001".
    digits.insert(0, 9 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return text + "s";
}

}  // namespace text
