/*
 * Checks readResolverOptions with tables of texts and the values expected from them, first for the
 * file's text alone, then together with the environment's words. A row that expects 5 seconds or 2
 * attempts relies on the defaults.
 */
#include "http/connect/resolver_options.h"

#include <gtest/gtest.h>

namespace http {
namespace {

TEST(ReadResolverOptions, TimeoutAndAttemptsOfTheOptionsLines) {
  using std::chrono::seconds;
  // In the row with "timeout:x", neither "x", "-1" nor the empty number can be read, so 5 seconds
  // stay and only "attempts:2" counts. In the row after it, the first line's first word is "#",
  // which makes it no options line.
  const struct {
    std::string_view text;
    seconds timeout;
    int attempts;
  } cases[] = {
      {"", seconds(5), 2},
      {"nameserver 192.0.2.53\nsearch corp.example\n", seconds(5), 2},
      {"options timeout:1 attempts:1\n", seconds(1), 1},
      {"options\ttimeout:3\r\noptions attempts:4 rotate\n", seconds(3), 4},
      {"options timeout:1\noptions timeout:2\n", seconds(2), 2},  // the last one counts
      {"options timeout:0 attempts:0", seconds(1), 1},            // brought within range
      {"options timeout:600 attempts:99", seconds(30), 5},
      {"options timeout:x attempts:-1 timeout: attempts:2", seconds(5), 2},
      {"# options timeout:1\n  options ndots:2 timeout:4", seconds(4), 2},
      {"nameserver 192.0.2.53 timeout:1", seconds(5), 2},  // only on an options line
  };
  for (const auto& c : cases) {
    const ResolverOptions options = readResolverOptions(c.text);
    EXPECT_EQ(options.timeout, c.timeout) << c.text;
    EXPECT_EQ(options.attempts, c.attempts) << c.text;
  }
}

// RES_OPTIONS: the words of an options line, read after the file's, so they take its place.
TEST(ReadResolverOptions, TheEnvironmentsOptionsComeAfterTheFiles) {
  using std::chrono::seconds;
  // In the row with "timeout:99", "timeout:x" leaves the file's 3 seconds, "options" is passed
  // over as an unknown word, and 99 is brought down to 30.
  const struct {
    std::string_view file, environment;
    seconds timeout;
    int attempts;
  } cases[] = {
      {"", "timeout:1 attempts:1", seconds(1), 1},
      {"options timeout:3 attempts:4\n", "timeout:1", seconds(1), 4},
      {"options timeout:3\n", "  ndots:2\tattempts:3 rotate ", seconds(3), 3},
      {"options timeout:3\n", "timeout:x options timeout:99", seconds(30), 2},
      {"options attempts:3\n", "", seconds(5), 3},
  };
  for (const auto& c : cases) {
    const ResolverOptions options = readResolverOptions(c.file, c.environment);
    EXPECT_EQ(options.timeout, c.timeout) << c.environment;
    EXPECT_EQ(options.attempts, c.attempts) << c.environment;
  }
}

}  // namespace
}  // namespace http
