// The fatal log line carries the local time of the machine's time zone (GetLocalTime), not UTC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "registration.h"
#include "wine.h"

namespace {

// Now in the time zone, in the log line's form.
std::string localStamp(const char* zone) {
  ::setenv("TZ", zone, 1);
  ::tzset();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  return text;
}

TEST(LocalTime, LogLineUsesTheLocalTimeZone) {
  HOV_REQUIRE_WINE();
  const char* saved = std::getenv("TZ");
  const std::string savedZone = saved ? saved : "";
  // Offsets of a quarter and a half hour, on both sides of UTC.
  for (const char* zone : {"Asia/Kathmandu", "America/St_Johns"}) {
    SCOPED_TRACE(zone);
    const std::string before = localStamp(zone);
    testsupport::ProgramResult run = testsupport::runHov(testsupport::registerArgs("127.0.81.50"),
                                                         {{"TZ", zone}});  // nothing listens there
    const std::string after = localStamp(zone);
    ASSERT_GE(run.err.size(), 19u) << run.err;
    const std::string stamp = run.err.substr(0, 19);
    // Same fixed-width form, so the text order is the time order.
    EXPECT_LE(before, stamp) << run.err;
    EXPECT_LE(stamp, after) << run.err;
  }
  if (saved) ::setenv("TZ", savedZone.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
