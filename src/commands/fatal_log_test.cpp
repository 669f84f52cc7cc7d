/*
 * Checks the text of the fatal log line, and that fatal writes it and ends the process.
 */
#include "commands/fatal_log.h"

#include <gtest/gtest.h>

namespace commands {
namespace {

// The empty message still gets a line feed, because the line then ends with the separating space.
TEST(FatalLogLine, AddsALineFeedOnlyWhenTheMessageLacksOne) {
  struct Case {
    std::string message, line;
  } cases[] = {
      {"boom", "2024/01/02 03:04:05 boom\n"},
      {"boom\n", "2024/01/02 03:04:05 boom\n"},
      {"a\nb\n\n", "2024/01/02 03:04:05 a\nb\n\n"},
      {"", "2024/01/02 03:04:05 \n"},
  };
  for (const Case& c : cases) EXPECT_EQ(fatalLogLine("2024/01/02 03:04:05", c.message), c.line);
}

TEST(Fatal, WritesOneLineToStandardErrorAndExitsWithStatusOne) {
  // fatal never returns, so EXPECT_EXIT runs it in a child process. The pattern checks only the
  // timestamp's shape, as the clock is real.
  EXPECT_EXIT(fatal("Post \"http://x\": refused"), testing::ExitedWithCode(1),
              "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} Post \"http://x\": refused\n$");
}

}  // namespace
}  // namespace commands
