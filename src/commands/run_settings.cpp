/*
 * Turns three environment variables into the settings of a run, and those settings into the
 * opening trace lines and the options of the HTTP client. Reading goes in a fixed order, retry
 * time, run limit, trace level, and stops at the first value it cannot accept. The settings may
 * then be partly filled, so a caller must look at the error before using them.
 */
#include "commands/run_settings.h"

#include "hov_version.h"
#include "platform/build_target.h"
#include "platform/environment_settings.h"
#include "text/duration.h"
#include "text/quote.h"

namespace commands {

namespace {

using platform::EnvironmentSetting;
using platform::settings::kDebug;
using platform::settings::kMaxTime;
using platform::settings::kRetryMaxTime;

std::string nameOf(const EnvironmentSetting& variable) { return std::string(variable.name); }

// An unset variable gives no value, while one set to the empty text gives an empty string, which
// the readers below refuse.
std::optional<std::string> valueOf(const platform::Environment& environment,
                                   const EnvironmentSetting& variable) {
  return environment(nameOf(variable));
}

std::string named(const EnvironmentSetting& variable, const std::string& value) {
  return nameOf(variable) + "=" + text::quote(value);
}

// A duration setting; false with the error when it is set to something else.
bool readDurationSetting(const platform::Environment& environment,
                         const EnvironmentSetting& variable,
                         std::optional<std::chrono::nanoseconds>& into, std::string& error) {
  const std::optional<std::string> value = valueOf(environment, variable);
  if (!value) return true;
  // An unset variable has already returned with the target untouched; a text that cannot be read
  // leaves it empty.
  into = text::readDuration(*value);
  if (into) return true;
  error = named(variable, *value) +
          " is not a duration: write seconds (90, 2.5) or a number with s, m or h (90s, 2m, 1h)";
  return false;
}

std::string describe(const std::optional<std::chrono::nanoseconds>& duration) {
  return duration ? text::formatDuration(*duration) : "unset";
}

}  // namespace

RunSettingsRead readRunSettings(const platform::Environment& environment) {
  RunSettingsRead read;
  RunSettings& settings = read.settings;
  // The || stops after the first failure, so a second bad variable cannot overwrite the error.
  if (!readDurationSetting(environment, kRetryMaxTime, settings.retryMaxTime, read.error) ||
      !readDurationSetting(environment, kMaxTime, settings.maxTime, read.error))
    return read;
  if (settings.maxTime && settings.maxTime->count() == 0) {
    // The variable is read again to quote the text as it was written; it has a value here because
    // maxTime was filled from it.
    read.error = named(kMaxTime, *valueOf(environment, kMaxTime)) +
                 " leaves the run no time: write a duration above 0";
    return read;
  }
  if (const std::optional<std::string> debug = valueOf(environment, kDebug)) {
    // Comparing the whole text leaves exactly one digit for the subtraction: "2" gives 2, while ""
    // and "3" are refused.
    if (*debug == "0" || *debug == "1" || *debug == "2") {
      settings.debug = (*debug)[0] - '0';
    } else {
      read.error = named(kDebug, *debug) + " is not a trace level: write 0, 1 or 2";
    }
  }
  return read;
}

std::vector<std::string> traceOpening(const RunSettings& settings) {
  return {std::string("hov ") + HOV_VERSION + " " + std::string(platform::kBuildSystem) + "/" +
              std::string(platform::kBuildArchitecture),
          nameOf(kRetryMaxTime) + " " + describe(settings.retryMaxTime) + ", " + nameOf(kMaxTime) +
              " " + describe(settings.maxTime) + ", " + nameOf(kDebug) + " " +
              std::to_string(settings.debug)};
}

http::ClientOptions clientOptions(const RunSettings& settings,
                                  std::chrono::steady_clock::time_point started,
                                  http::Trace::Sink sink) {
  http::ClientOptions options;
  options.retryBudget = settings.retryMaxTime;
  // Beyond a century the limit changes nothing, and the clock's count stays far from overflow.
  constexpr std::chrono::hours kCentury{24 * 365 * 100};
  // The deadline counts from the start of the run, not from this call, so 30s gives started + 30s.
  // Only the deadline is capped: the name still shows the duration as configured.
  if (settings.maxTime)
    options.runLimit =
        http::RunLimit{started + std::min<std::chrono::nanoseconds>(*settings.maxTime, kCentury),
                       nameOf(kMaxTime) + " (" + text::formatDuration(*settings.maxTime) + ")"};
  options.trace = http::Trace(settings.debug, std::move(sink));
  return options;
}

}  // namespace commands
