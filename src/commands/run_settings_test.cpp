/*
 * Checks how environment texts become settings or an error, and how settings become trace lines
 * and client options. The two reading tests pass a fake environment built from each case's map;
 * the other two fill RunSettings directly, so they do not depend on the parsing.
 */
#include "commands/run_settings.h"

#include <gtest/gtest.h>

#include <map>

#include "fake_environment.h"
#include "hov_version.h"

namespace commands {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

using testsupport::fakeEnvironment;

TEST(RunSettings, ReadsTheThreeVariables) {
  const struct {
    const char* name;
    std::map<std::string, std::string> variables;
    // An empty optional and 0s are different results: "nothing set" expects the first,
    // HOV_RETRY_MAX_TIME="0" the second, without an error.
    std::optional<nanoseconds> retryMaxTime;
    std::optional<nanoseconds> maxTime;
    int debug;
  } cases[] = {
      {"nothing set", {}, std::nullopt, std::nullopt, 0},
      {"retries", {{"HOV_RETRY_MAX_TIME", "2m"}}, 120s, std::nullopt, 0},
      {"no retries", {{"HOV_RETRY_MAX_TIME", "0"}}, 0s, std::nullopt, 0},
      {"run limit", {{"HOV_MAX_TIME", "2.5"}}, std::nullopt, 2500ms, 0},
      {"all",
       {{"HOV_RETRY_MAX_TIME", "90s"}, {"HOV_MAX_TIME", "1h"}, {"HOV_DEBUG", "2"}},
       90s,
       1h,
       2},
      {"trace off", {{"HOV_DEBUG", "0"}}, std::nullopt, std::nullopt, 0},
      {"trace steps", {{"HOV_DEBUG", "1"}}, std::nullopt, std::nullopt, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunSettingsRead read = readRunSettings(fakeEnvironment(c.variables));
    // A failed read can still return partly filled settings, so the error is checked along with
    // the values.
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.settings.retryMaxTime, c.retryMaxTime);
    EXPECT_EQ(read.settings.maxTime, c.maxTime);
    EXPECT_EQ(read.settings.debug, c.debug);
  }
}

TEST(RunSettings, NamesTheVariableAndTheValueItCannotRead) {
  // The tail shared by the duration errors. A run limit of "0" has its own text, because it is a
  // readable duration that is refused for its value.
  const std::string duration =
      " is not a duration: write seconds (90, 2.5) or a number with s, m or h (90s, 2m, 1h)";
  // The huge hour count would need about 3.6e26 nanoseconds, beyond a signed 64-bit count, and
  // must be refused rather than wrap. The escape byte must come back as visible \x1b, so that the
  // message does not act on a terminal.
  const struct {
    std::map<std::string, std::string> variables;
    std::string error;
  } cases[] = {
      {{{"HOV_MAX_TIME", "soon"}}, "HOV_MAX_TIME=\"soon\"" + duration},
      {{{"HOV_MAX_TIME", ""}}, "HOV_MAX_TIME=\"\"" + duration},
      {{{"HOV_MAX_TIME", "-5"}}, "HOV_MAX_TIME=\"-5\"" + duration},
      {{{"HOV_MAX_TIME", "0"}},
       "HOV_MAX_TIME=\"0\" leaves the run no time: write a duration above 0"},
      {{{"HOV_RETRY_MAX_TIME", "99999999999999h"}},
       "HOV_RETRY_MAX_TIME=\"99999999999999h\"" + duration},
      {{{"HOV_RETRY_MAX_TIME", "1\x1b[2J"}}, "HOV_RETRY_MAX_TIME=\"1\\x1b[2J\"" + duration},
      {{{"HOV_RETRY_MAX_TIME", ""}}, "HOV_RETRY_MAX_TIME=\"\"" + duration},
      {{{"HOV_RETRY_MAX_TIME", "5 min"}}, "HOV_RETRY_MAX_TIME=\"5 min\"" + duration},
      {{{"HOV_DEBUG", "yes"}}, "HOV_DEBUG=\"yes\" is not a trace level: write 0, 1 or 2"},
      {{{"HOV_DEBUG", ""}}, "HOV_DEBUG=\"\" is not a trace level: write 0, 1 or 2"},
      {{{"HOV_DEBUG", "3"}}, "HOV_DEBUG=\"3\" is not a trace level: write 0, 1 or 2"},
      // The first unreadable one is named.
      {{{"HOV_RETRY_MAX_TIME", "x"}, {"HOV_MAX_TIME", "y"}}, "HOV_RETRY_MAX_TIME=\"x\"" + duration},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(readRunSettings(fakeEnvironment(c.variables)).error, c.error);
  }
}

// The opening lines go through the run's trace, which writes them only when the run is traced.
TEST(RunSettings, TraceOpensWithVersionSystemAndSettings) {
  // Both rounds use the same limits, so the trace level alone decides whether something is
  // written.
  for (const int level : {0, 1}) {
    const RunSettings settings{60s, std::nullopt, level};
    // Declared before the options because their sink holds a reference to it.
    std::string written;
    const http::ClientOptions options =
        clientOptions(settings, std::chrono::steady_clock::now(),
                      [&written](std::string_view line) { written += line; });
    options.trace.lines(traceOpening(settings));
    if (level == 0) {
      EXPECT_EQ(written, "");
      continue;
    }
    // Without a line break, npos + 1 wraps to 0 and the first line is empty, so the check below
    // fails instead of substr throwing.
    const std::string first = written.substr(0, written.find('\n') + 1);
    // The system and architecture depend on the build, so one of several endings may match.
    EXPECT_TRUE(first == "hov: hov " HOV_VERSION " linux/amd64\n" ||
                first == "hov: hov " HOV_VERSION " linux/arm64\n" ||
                first == "hov: hov " HOV_VERSION " linux/ppc64le\n" ||
                first == "hov: hov " HOV_VERSION " linux/s390x\n" ||
                first == "hov: hov " HOV_VERSION " windows/amd64\n")
        << first;
    // The 60s given above is shown as 1m, and the missing run limit as unset.
    EXPECT_EQ(written.substr(first.size()),
              "hov: HOV_RETRY_MAX_TIME 1m, HOV_MAX_TIME unset, HOV_DEBUG 1\n");
  }
}

TEST(RunSettings, ClientOptionsCarryTheLimits) {
  const auto started = std::chrono::steady_clock::now();
  // A null sink is enough here, as the level is 0 and the test writes no line.
  const http::ClientOptions unset = clientOptions(RunSettings{}, started, nullptr);
  EXPECT_FALSE(unset.retryBudget);
  EXPECT_FALSE(unset.runLimit);
  EXPECT_FALSE(unset.trace.steps());

  const http::ClientOptions set =
      clientOptions(RunSettings{5s, 30s, 2}, started, [](std::string_view) {});
  EXPECT_EQ(set.retryBudget, 5s);
  // ASSERT ends the test when there is no limit; the next lines dereference it.
  ASSERT_TRUE(set.runLimit);
  // The deadline can be compared exactly because the start time is passed in rather than read from
  // the clock inside.
  EXPECT_EQ(set.runLimit->deadline, started + 30s);
  EXPECT_EQ(set.runLimit->name, "HOV_MAX_TIME (30s)");
  EXPECT_TRUE(set.trace.details());
}

}  // namespace
}  // namespace commands
