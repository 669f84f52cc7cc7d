#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "connection_limit.h"

namespace devcontroller {
namespace {

TEST(ConnectionLimit, CountsUpToTheMostAndNoFurther) {
  // Each step on one limit of two: enter (true) or leave (false), with what tryEnter answers
  // and the count after it.
  ConnectionLimit limit(2);
  const struct {
    bool enter;
    bool entered;
    int open;
  } steps[] = {
      {true, true, 1},
      {true, true, 2},
      {true, false, 2},
      {true, false, 2},
      {false, true, 1},
      {true, true, 2},
      {false, true, 1},
      {false, true, 0},
      // A leave too many counts nothing below zero.
      {false, true, 0},
      {true, true, 1},
  };
  int step = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(step++);
    if (s.enter) {
      EXPECT_EQ(limit.tryEnter(), s.entered);
    } else {
      limit.leave();
    }
    EXPECT_EQ(limit.open(), s.open);
  }
  EXPECT_EQ(ConnectionLimit(0).most(), 1);
  EXPECT_EQ(ConnectionLimit(-5).most(), 1);
}

TEST(ConnectionLimit, EnterWaitsUntilAConnectionEnds) {
  ConnectionLimit limit(1);
  limit.enter();
  std::future<void> waiting = std::async(std::launch::async, [&limit] { limit.enter(); });
  // Still waiting while the one connection is open (a short bounded look, not a measurement).
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  EXPECT_EQ(limit.open(), 1);
  limit.leave();
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(limit.open(), 1);
}

}  // namespace
}  // namespace devcontroller
