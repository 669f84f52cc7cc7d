// The text forms of the controller protocol: query escaping of the host name and the
// url-encoded policy form.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace commands {

/// Escapes every byte for a URL query: A-Z a-z 0-9 - . _ ~ stay, a space becomes "+",
/// every other byte becomes %XX with upper-case hexadecimal digits. Never fails.
std::string queryEscape(std::string_view text);

/// "key=value" fields joined by "&", keys in ascending byte order, keys and values
/// query-escaped. An empty map gives the empty text.
std::string encodeForm(const std::map<std::string, std::string>& fields);

/// The policy form: copies (signed decimal), freq, hostname and tool.
std::string policyForm(std::string_view hostname, std::string_view tool, std::string_view freq,
                       std::int64_t copies);

}  // namespace commands
