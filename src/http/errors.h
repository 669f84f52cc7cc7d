// Error texts of the HTTP client: quoting of URLs and values, and the Post "<url>": <cause> form.
#pragma once

#include <string>
#include <string_view>

namespace http {

/// The text between double quotes: a backslash before '"' and '\\', control characters and
/// bytes that are not valid UTF-8 as backslash escapes (\n, \t, \x7f, ...); the rest unchanged.
std::string quoted(std::string_view text);

/// The error text of a failed exchange: Post "<url>": <cause>.
std::string postError(std::string_view url, std::string_view cause);

}  // namespace http
