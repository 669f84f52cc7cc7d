#include "http/exchange/bounded_append.h"

#include <gtest/gtest.h>

#include <vector>

namespace http {
namespace {

// A body growing to its limit in pieces of every size: never longer than the limit, never a
// buffer larger than the limit, and never a buffer near the limit beside another near it (the
// buffer given up for the limit-sized one held at most half of it), so that memory stays
// within the limit.
TEST(AppendWithin, GrowsToTheLimitAndNoFurther) {
  constexpr std::size_t kLimit = 1 << 20;
  for (const std::size_t piece :
       {std::size_t{1}, std::size_t{1000}, std::size_t{16384}, std::size_t{300000}, kLimit}) {
    std::string body;
    std::vector<std::size_t> capacities{body.capacity()};
    const std::string bytes(piece, 'b');
    while (appendWithin(body, bytes, kLimit))
      if (body.capacity() != capacities.back()) capacities.push_back(body.capacity());
    EXPECT_LE(body.size(), kLimit) << piece;
    EXPECT_GT(body.size() + piece, kLimit) << piece << ": stopped before it had to";
    EXPECT_LE(capacities.back(), kLimit) << piece;
    if (capacities.size() >= 2 && capacities.back() == kLimit)
      EXPECT_LE(capacities[capacities.size() - 2], kLimit / 2) << piece;
  }
}

TEST(AppendWithin, RefusesWhatWouldPassTheLimitAndKeepsTheBody) {
  std::string body = "abc";
  EXPECT_FALSE(appendWithin(body, "defg", 6));
  EXPECT_EQ(body, "abc");
  EXPECT_TRUE(appendWithin(body, "def", 6));
  EXPECT_EQ(body, "abcdef");
  EXPECT_FALSE(appendWithin(body, "g", 6));
  EXPECT_TRUE(appendWithin(body, "", 6));
}

}  // namespace
}  // namespace http
