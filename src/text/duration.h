// Durations written by people in settings: "90", "2.5", "90s", "2m", "1h".
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace text {

/// Reads a decimal number of seconds, optionally followed by one unit letter: s (seconds),
/// m (minutes) or h (hours). Digits are required before a decimal point and after it; digits
/// beyond nanoseconds are dropped. Returns nullopt for anything else: an empty text, a sign,
/// blanks, other units, or a length that does not fit in a signed 64-bit count of nanoseconds.
std::optional<std::chrono::nanoseconds> readDuration(std::string_view text);

/// The duration for messages: whole or decimal seconds with an "s" ("30s", "2.5s", "0.001s"),
/// or minutes or hours when it is a whole number of them ("2m", "1h").
std::string formatDuration(std::chrono::nanoseconds duration);

}  // namespace text
