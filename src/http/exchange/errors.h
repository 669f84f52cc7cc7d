// Error texts of the HTTP client: the Post "<url>": <cause> form.
#pragma once

#include <string>
#include <string_view>

namespace http {

/// The error text of a failed exchange: Post "<url>": <cause>, the URL quoted by text::quote
/// with its user info, if any, as "***" (withoutUserInfo), and the cause with what a terminal
/// would act on escaped, line feeds included (text::escapeLineForTerminal).
std::string postError(std::string_view url, std::string_view cause);

}  // namespace http
