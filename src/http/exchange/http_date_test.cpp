#include "http/exchange/http_date.h"

#include <gtest/gtest.h>

namespace http {
namespace {

using namespace std::chrono;

TEST(HttpDate, ReadsTheThreeForms) {
  const sys_seconds expected = sys_days(year(1994) / November / 6) + 8h + 49min + 37s;
  for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                           "Sun Nov  6 08:49:37 1994", "Sun Nov 06 08:49:37 1994"}) {
    SCOPED_TRACE(text);
    const auto got = readHttpDate(text);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, expected);
  }
  const auto y2k = readHttpDate("Saturday, 01-Jan-00 00:00:00 GMT");
  ASSERT_TRUE(y2k);
  EXPECT_EQ(*y2k, sys_days(year(2000) / January / 1));
  // The years at both ends of four digits, far outside what the system clock's nanoseconds hold.
  const auto last = readHttpDate("Fri, 31 Dec 9999 23:59:59 GMT");
  ASSERT_TRUE(last);
  EXPECT_EQ(*last, sys_days(year(9999) / December / 31) + 23h + 59min + 59s);
  const auto first = readHttpDate("Sat Jan  1 00:00:00 0000");
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, sys_days(year(0) / January / 1));
}

TEST(HttpDate, RefusesOtherTexts) {
  for (const char* text : {"", "1", "Sun, 06 Nov 1994 08:49:37", "Sun, 06 Nov 1994 08:49:37 UTC",
                           "Sun, 6 Nov 1994 08:49:37 GMT", "Sun, 06 nov 1994 08:49:37 GMT",
                           "Sun, 31 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 24:00:00 GMT",
                           "Sun, 06 Nov 1994 8:49:37 GMT", "Sun, 06 Nov 94 08:49:37 GMT",
                           "Sunday, 06-Nov-1994 08:49:37 GMT", "Sun Nov 6 08:49:37 GMT",
                           "Sun, 29 Feb 2023 00:00:00 GMT"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(readHttpDate(text));
  }
}

}  // namespace
}  // namespace http
