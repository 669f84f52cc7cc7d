// The hidden completion-request command, as the rest of the completion code sees it.
#pragma once

#include <string_view>

#include "cli/command.h"

namespace cli {

/// The names of the request command: the scripts run "<program> __complete <words>", or the
/// alias when descriptions are off.
inline constexpr std::string_view kRequestName = "__complete";
inline constexpr std::string_view kRequestNameNoDescriptions = "__completeNoDesc";

}  // namespace cli
