// HOSTALIASES: a file of aliases for names of one label, read as the C library's resolver and
// c-ares read it. Each line is an alias, blanks, then the name looked up in its place:
//   ctl      controller.corp.example
//   backup   vault.example.org
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace http {

/// The name looked up in place of `name` by the aliases text: when `name` has no dot, the
/// second word of the first line whose first word is `name` (ASCII case aside) and that has a
/// second word; none otherwise. Words end at blanks (space, tab, carriage return, vertical tab,
/// form feed), the second word also at a NUL byte (where the name looked up ends), lines at line
/// feeds; nothing else is special, so "# ctl x" is no comment but a line for the alias "#".
std::optional<std::string> findHostAlias(std::string_view aliases, std::string_view name);

}  // namespace http
