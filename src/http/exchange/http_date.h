// Dates in HTTP fields (Retry-After): "Sun, 06 Nov 1994 08:49:37 GMT" and the two older forms
// that readers still accept, "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994".
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace http {

/// The moment the date names, or nullopt when the text is none of the three forms or names no
/// real date. The day name is not checked against the date. A two-digit year is taken as
/// 1970-2069. Counted in seconds, so that every year from 0000 to 9999 fits (the system
/// clock's nanoseconds reach only from 1677 to 2262).
std::optional<std::chrono::sys_seconds> readHttpDate(std::string_view text);

}  // namespace http
