#include "http/connect/host_aliases.h"

#include <algorithm>

#include "http/url/ascii.h"

namespace http {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
}

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

// The alias of `name` on this line, or an empty view.
std::string_view aliasOnLine(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || !isBlank(line[name.size()]) ||
      !sameIgnoringAsciiCase(line.substr(0, name.size()), name))
    return {};
  std::size_t start = name.size();
  while (start < line.size() && isBlank(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !isBlank(line[end]) && line[end] != '\0') ++end;
  return line.substr(start, end - start);
}

}  // namespace

std::optional<std::string> findHostAlias(std::string_view aliases, std::string_view name) {
  if (name.find('.') != std::string_view::npos) return std::nullopt;
  while (!aliases.empty()) {
    const std::size_t end = std::min(aliases.find('\n'), aliases.size());
    const std::string_view alias = aliasOnLine(aliases.substr(0, end), name);
    if (!alias.empty()) return std::string(alias);
    aliases.remove_prefix(std::min(end + 1, aliases.size()));
  }
  return std::nullopt;
}

}  // namespace http
