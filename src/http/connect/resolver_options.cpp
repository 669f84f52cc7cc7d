/*
 * Reads the resolver's waiting time and number of rounds out of text, starting from the defaults
 * of ResolverOptions. The file's lines and then the environment's words go through the same word
 * splitter and option reader, each readable value overwriting the one before, so the order of the
 * two passes decides which wins.
 */
#include "http/connect/resolver_options.h"

#include <algorithm>
#include <optional>

namespace http {

namespace {

std::optional<int> readNumber(std::string_view text) {
  // Six digits give at most 999999, which fits an int; a longer number such as "0000003" is
  // ignored, not clamped.
  if (text.empty() || text.size() > 6) return std::nullopt;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

// The words of a line, split at blanks and tabs.
template <class Visit>
void forEachWord(std::string_view line, Visit visit) {
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t\r", at);
    if (start == std::string_view::npos) return;
    const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
    visit(line.substr(start, end - start));
    at = end;
  }
}

// One word of an options line: "timeout:3", "attempts:2"; others are not ours.
void readOption(std::string_view word, ResolverOptions& options) {
  if (word.starts_with("timeout:")) {
    // An unreadable number leaves the earlier value standing, while 0 becomes 1 and 600 becomes
    // 30.
    if (const auto seconds = readNumber(word.substr(8)))
      options.timeout = std::chrono::seconds(std::clamp(*seconds, 1, 30));
  } else if (word.starts_with("attempts:")) {
    if (const auto attempts = readNumber(word.substr(9)))
      options.attempts = std::clamp(*attempts, 1, 5);
  }
}

}  // namespace

ResolverOptions readResolverOptions(std::string_view resolvConf,
                                    std::string_view environmentOptions) {
  ResolverOptions options;
  while (!resolvConf.empty()) {
    const std::size_t end = std::min(resolvConf.find('\n'), resolvConf.size());
    std::string_view line = resolvConf.substr(0, end);
    resolvConf.remove_prefix(std::min(end + 1, resolvConf.size()));
    // Reset for each line, so an "options" line has no effect on the next.
    bool first = true;
    bool isOptions = false;
    forEachWord(line, [&](std::string_view word) {
      if (first) {
        isOptions = word == "options";
        first = false;
      } else if (isOptions) {
        readOption(word, options);
      }
    });
  }
  forEachWord(environmentOptions, [&](std::string_view word) { readOption(word, options); });
  return options;
}

}  // namespace http
