/*
 * Turns completion results into the text handed to the shell. answerOptions reduces the
 * environment to two switches, cleanCandidate applies them to one candidate, and formatAnswer
 * joins the surviving lines and closes with the directive.
 */
#include "cli/completion/answer.h"

#include "text/unicode.h"

namespace cli {

std::string programEnvironmentName(std::string_view programName, std::string_view suffix) {
  std::string name;
  name.reserve(programName.size() + 1 + suffix.size());
  name.append(programName).append("_").append(suffix);
  for (char& c : name) {
    // Plain ASCII ranges keep the result independent of the locale; a multi-byte character becomes
    // one underscore per byte.
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
      c = '_';
    }
  }
  return name;
}

bool isFalseText(std::string_view text) {
  return text == "0" || text == "f" || text == "F" || text == "false" || text == "FALSE" ||
         text == "False";
}

AnswerOptions answerOptions(std::string_view programName, bool calledWithoutDescriptions,
                            const platform::Environment& lookup) {
  const std::string layer(kLayerEnvironmentPrefix);
  AnswerOptions options;

  if (calledWithoutDescriptions) {
    options.descriptions = false;
  } else {
    std::optional<std::string> setting =
        lookup(programEnvironmentName(programName, "COMPLETION_DESCRIPTIONS"));
    if (!setting || setting->empty()) setting = lookup(layer + "_COMPLETION_DESCRIPTIONS");
    // With neither variable set, setting is empty and descriptions stay on.
    options.descriptions = !(setting && isFalseText(*setting));
  }

  // The layer-wide switch wins: a user can silence messages for every program at once.
  std::optional<std::string> layerActiveHelp = lookup(layer + "_" + std::string(kActiveHelpSuffix));
  // Only the exact text "0" counts here, unlike the descriptions setting: "false" leaves the
  // messages on.
  if (layerActiveHelp && *layerActiveHelp == "0") {
    options.activeHelp = false;
  } else {
    std::optional<std::string> programActiveHelp =
        lookup(programEnvironmentName(programName, kActiveHelpSuffix));
    options.activeHelp = !(programActiveHelp && *programActiveHelp == "0");
  }
  return options;
}

std::optional<std::string> cleanCandidate(std::string_view candidate,
                                          const AnswerOptions& options) {
  // Tested on the raw text, because the marker ends in a space that the trimming below could
  // remove.
  if (!options.activeHelp && candidate.starts_with(kActiveHelpMarker)) return std::nullopt;
  if (!options.descriptions) candidate = candidate.substr(0, candidate.find('\t'));
  // A line feed would split the candidate into two lines of the answer.
  candidate = candidate.substr(0, candidate.find('\n'));
  // Trimming comes last, since either cut can expose new trailing space: "x \ny" is first cut to
  // "x " and then becomes "x".
  return std::string(text::trimSpace(candidate));
}

std::string formatAnswer(const Completions& completions, const AnswerOptions& options) {
  std::string answer;
  for (const std::string& candidate : completions.candidates) {
    if (std::optional<std::string> line = cleanCandidate(candidate, options)) {
      // Only a dropped candidate is skipped; one cleaned down to empty text still writes an empty
      // line.
      answer.append(*line).append("\n");
    }
  }
  // Written even when there are no candidates, so the answer always ends with a directive line.
  answer.append(":").append(std::to_string(completions.directive)).append("\n");
  return answer;
}

}  // namespace cli
