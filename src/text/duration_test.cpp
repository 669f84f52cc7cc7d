/*
 * Holds readDuration and formatDuration to tables of texts and lengths: accepted spellings,
 * refused ones, and the unit chosen for output. The reading tables include values on both sides of
 * the 64-bit limit.
 */
#include "text/duration.h"

#include <gtest/gtest.h>

namespace text {
namespace {

using std::chrono::nanoseconds;
using namespace std::chrono_literals;

TEST(Duration, ReadsSecondsAndUnits) {
  const struct {
    const char* text;
    nanoseconds expected;
  } cases[] = {
      {"90", 90s},
      {"0", 0s},
      {"2.5", 2500ms},
      {"0.001", 1ms},
      {"90s", 90s},
      {"2m", 2min},
      {"1.5m", 90s},
      {"1h", 1h},
      {"007", 7s},
      {"0.0000000019", 1ns},  // digits beyond nanoseconds are dropped
      {"9223372036", 9223372036s},
      {"9223372036.854775807", nanoseconds(9223372036854775807)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The value is asserted present before it is dereferenced; a failure ends the test at that
    // row, and the trace names its text.
    const std::optional<nanoseconds> got = readDuration(c.text);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, c.expected);
  }
}

// The large numbers reach different range checks: twenty nines overflow while digits are gathered,
// "2562048h" when multiplied by its unit, and "9223372036.854775808" when the fraction is added,
// one nanosecond too far.
TEST(Duration, RefusesWhatIsNotADuration) {
  for (const char* text : {"",           "s",
                           "-1",         "+1",
                           "-0",         " 90",
                           "90 ",        "1.",
                           ".5",         "1..5",
                           "soon",       "10ms",
                           "1d",         "2M",
                           "1e3",        "0x10",
                           "1,5",        "1:30",
                           "9223372037", "9223372036.854775808",
                           "2562048h",   "99999999999999999999",
                           "153722868m"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(readDuration(text));
  }
}

TEST(Duration, FormatsForMessages) {
  const struct {
    nanoseconds duration;
    const char* text;
  } cases[] = {
      {30s, "30s"}, {2500ms, "2.5s"}, {1ms, "0.001s"}, {0s, "0s"},
      {2min, "2m"}, {90s, "90s"},     {1h, "1h"},      {90min, "90m"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatDuration(c.duration), c.text);
}

}  // namespace
}  // namespace text
