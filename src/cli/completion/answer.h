// The answer to a completion request: the candidate lines, cleaned up for the shell script, and
// the directive line; plus the environment settings that shape it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "platform/environment.h"

namespace cli {

/// The word that names the command-line layer in its environment variables, the same for every
/// program built on it: CMDLINE_COMPLETION_DESCRIPTIONS, CMDLINE_ACTIVE_HELP.
inline constexpr std::string_view kLayerEnvironmentPrefix = "CMDLINE";

/// Marks a candidate that is a message for the user, not a completion.
inline constexpr std::string_view kActiveHelpMarker = "_activeHelp_ ";

/// The suffix of the variables that turn ActiveHelp off: CMDLINE_ACTIVE_HELP for every program,
/// <PROGRAM>_ACTIVE_HELP for one (see programEnvironmentName).
inline constexpr std::string_view kActiveHelpSuffix = "ACTIVE_HELP";

/// "<program>_<suffix>" upper-cased, every character other than A-Z, 0-9 and "_" replaced by
/// "_": ("hov", "ACTIVE_HELP") gives HOV_ACTIVE_HELP, ("my-tool", ...) MY_TOOL_ACTIVE_HELP.
std::string programEnvironmentName(std::string_view programName, std::string_view suffix);

/// True for the false texts "0", "f", "F", "false", "FALSE", "False"; anything else keeps
/// descriptions on.
bool isFalseText(std::string_view text);

struct AnswerOptions {
  bool descriptions = true;
  bool activeHelp = true;
};

/// Descriptions are off when requested through the no-description alias, or by the program's
/// COMPLETION_DESCRIPTIONS variable, or (only when that is unset or empty) the layer-wide one.
/// ActiveHelp is off when the layer-wide ACTIVE_HELP variable, or else the program's, is "0".
AnswerOptions answerOptions(std::string_view programName, bool calledWithoutDescriptions,
                            const platform::Environment& lookup);

/// One candidate as the script receives it: without the description when descriptions are off,
/// cut at its first line feed, stripped of surrounding white space. None for an ActiveHelp line
/// when ActiveHelp is off.
std::optional<std::string> cleanCandidate(std::string_view candidate, const AnswerOptions& options);

/// Every cleaned candidate on a line of its own, then ":<directive>\n".
std::string formatAnswer(const Completions& completions, const AnswerOptions& options);

}  // namespace cli
