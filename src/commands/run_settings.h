// The settings of a registration run that come from the environment: HOV_RETRY_MAX_TIME (how
// long failed requests are made again), HOV_MAX_TIME (the time allowed for the whole run) and
// HOV_DEBUG (the trace). An unset variable leaves the run as it is without it. Their names and
// texts are rows of the settings table (platform/environment_settings.h).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "http/client.h"
#include "platform/environment.h"

namespace commands {

struct RunSettings {
  std::optional<std::chrono::nanoseconds> retryMaxTime;
  std::optional<std::chrono::nanoseconds> maxTime;
  int debug = 0;  ///< 0: no trace; 1: each step; 2: with header fields and bodies
};

struct RunSettingsRead {
  RunSettings settings;
  /// Non-empty when a variable holds what cannot be read; names the variable and its value:
  /// HOV_MAX_TIME="soon" is not a duration: ...
  std::string error;
};

RunSettingsRead readRunSettings(const platform::Environment& environment);

/// The lines that open the trace of a run, without the trace's "hov: ": the program's version
/// and system, then the settings. The trace (http::Trace) writes them, when the run is traced.
std::vector<std::string> traceOpening(const RunSettings& settings);

/// The client options for these settings, for a run that started at `started`; the trace goes
/// to `sink`.
http::ClientOptions clientOptions(const RunSettings& settings,
                                  std::chrono::steady_clock::time_point started,
                                  http::Trace::Sink sink);

}  // namespace commands
