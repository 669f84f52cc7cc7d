/*
 * Scans the aliases text from the top, a line at a time, and stops at the first line that gives an
 * alias. The work is done on views, and only the alias found is copied.
 */
#include "http/connect/host_aliases.h"

#include <algorithm>

#include "text/ascii.h"

namespace http {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
}

// The alias on this line of the name given in lower case, or an empty view.
std::string_view aliasOnLine(std::string_view line, const std::string& lowerName) {
  const std::size_t size = lowerName.size();
  // The size test comes first so that line[size] exists. The blank required there keeps "ctl" from
  // matching "ctlx y".
  if (line.size() <= size || !isBlank(line[size]) || !text::startsWithIgnoringCase(line, lowerName))
    return {};
  std::size_t start = size;
  while (start < line.size() && isBlank(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !isBlank(line[end]) && line[end] != '\0') ++end;
  return line.substr(start, end - start);
}

}  // namespace

std::optional<std::string> findHostAlias(std::string_view aliases, std::string_view name) {
  if (name.find('.') != std::string_view::npos) return std::nullopt;
  const std::string lowerName = text::lowerAscii(name);
  while (!aliases.empty()) {
    const std::size_t end = std::min(aliases.find('\n'), aliases.size());
    const std::string_view alias = aliasOnLine(aliases.substr(0, end), lowerName);
    if (!alias.empty()) return std::string(alias);
    // Without a last line feed, end is the whole size, and end + 1 would run past the text.
    aliases.remove_prefix(std::min(end + 1, aliases.size()));
  }
  return std::nullopt;
}

}  // namespace http
