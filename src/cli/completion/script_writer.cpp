#include "cli/completion/script_writer.h"

#include <string>
#include <utility>
#include <vector>

#include "cli/completion/answer.h"
#include "cli/completion/directive.h"
#include "cli/completion/request_command.h"
#include "cli/completion/shells.h"

namespace cli {
namespace {

using Placeholder = std::pair<std::string_view, std::string>;

// "my-app" -> "my_app": the program name as a part of function and variable names.
std::string identifierPart(std::string_view programName) {
  std::string part;
  for (char c : programName) {
    const bool keep =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    part += keep ? c : '_';
  }
  return part;
}

bool isPlainWord(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-' || c == '.' || c == '+' || c == ':' || c == '/';
    if (!plain) return false;
  }
  return true;
}

// The program name as one word of the shell's language: unchanged when it needs no quoting,
// otherwise in single quotes. `quoteInQuotes` is how a single quote is written inside them.
std::string shellWord(std::string_view word, std::string_view quoteInQuotes) {
  if (isPlainWord(word)) return std::string(word);
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      quoted += quoteInQuotes;
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Replaces every "@NAME@" whose NAME is one of the placeholders; any other text stays as it is.
std::string fill(std::string_view text, const std::vector<Placeholder>& placeholders) {
  std::string out;
  out.reserve(text.size() + 256);
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t at = text.find('@', pos);
    if (at == std::string_view::npos) break;
    out.append(text.substr(pos, at - pos));
    bool replaced = false;
    for (const auto& [name, value] : placeholders) {
      const size_t end = at + 1 + name.size();
      if (text.compare(at + 1, name.size(), name) == 0 && end < text.size() && text[end] == '@') {
        out += value;
        pos = end + 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      out += '@';
      pos = at + 1;
    }
  }
  if (pos < text.size()) out.append(text.substr(pos));
  return out;
}

}  // namespace

std::string completionScript(std::string_view shellName, std::string_view programName,
                             bool descriptions) {
  const Shell* shell = findShell(shellName);
  if (shell == nullptr) return {};
  const std::vector<Placeholder> placeholders = {
      {"PROGRAM", std::string(programName)},
      {"PROGRAM_WORD", shellWord(programName, shell->quoteInQuotes)},
      {"FUNC", identifierPart(programName)},
      {"REQUEST", std::string(descriptions ? kRequestName : kRequestNameNoDescriptions)},
      {"ERROR", std::to_string(kDirectiveError)},
      {"NOSPACE", std::to_string(kDirectiveNoSpace)},
      {"NOFILE", std::to_string(kDirectiveNoFileComp)},
      {"FILTEREXT", std::to_string(kDirectiveFilterFileExt)},
      {"FILTERDIRS", std::to_string(kDirectiveFilterDirs)},
      {"KEEPORDER", std::to_string(kDirectiveKeepOrder)},
      // The scripts and the request command share these names and the marker.
      {"ACTIVE_HELP_MARKER", std::string(kActiveHelpMarker)},
      {"ACTIVE_HELP_VAR", programEnvironmentName(programName, kActiveHelpSuffix)},
  };
  return fill(shell->scriptTemplate, placeholders);
}

std::string fillProgramName(std::string_view text, std::string_view programName) {
  return fill(text, {{"PROGRAM", std::string(programName)}});
}

}  // namespace cli
