/*
 * Checks the retry rules with tables of cases against a fixed clock, so no test sleeps or reads
 * the real time. The helpers replied and failed build the two kinds of outcome that retryReason
 * tells apart. The waits are compared exactly, to the nanosecond.
 */
#include "http/exchange/retry.h"

#include <gtest/gtest.h>

namespace http {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Noon UTC on a whole second; the dates in the cases are counted from here.
const system_clock::time_point kNow = sys_days(year(2026) / December / 16) + 12h;

ReplyOutcome replied(int status, std::string retryAfter = "") {
  ReplyOutcome outcome;
  outcome.ok = true;
  outcome.reply.status = status;
  outcome.reply.retryAfter = std::move(retryAfter);
  return outcome;
}

// Leaves `ok` at its default, which the cases count on being false.
ReplyOutcome failed(std::string cause) {
  ReplyOutcome outcome;
  outcome.cause = std::move(cause);
  return outcome;
}

// The failures differ in connectionNotMade, which alone decides for them; the cause text plays no
// part. Among the replies, 500 carries a Retry-After of "1" and is still not retried, so the
// header cannot make a status retryable.
TEST(Retry, OnlyWhatTheServerProvablyDidNotActOn) {
  const struct {
    const char* name;
    ReplyOutcome outcome;
    bool connectionNotMade;
    bool retried;
    std::optional<nanoseconds> retryAfter;
  } cases[] = {
      {"connection refused", failed("dial tcp 127.0.0.1:8000: connect: connection refused"), true,
       true, std::nullopt},
      {"proxy unreachable", failed("proxyconnect tcp: dial tcp 10.0.0.1:3128: i/o timeout"), true,
       true, std::nullopt},
      {"503", replied(503), false, true, std::nullopt},
      {"429 with seconds", replied(429, "7"), false, true, 7s},
      {"503 with a date", replied(503, "Wed, 16 Dec 2026 12:00:30 GMT"), false, true, 30s},
      {"503 with a past date", replied(503, "Wed, 16 Dec 2026 11:00:00 GMT"), false, true, 0s},
      {"503 with a date in year 9999", replied(503, "Fri, 31 Dec 9999 23:59:59 GMT"), false, true,
       hours(24 * 365)},
      {"503 with nonsense", replied(503, "soon"), false, true, std::nullopt},
      {"closed after the request was written", failed("unexpected EOF"), false, false,
       std::nullopt},
      {"reset after the request was written", failed("read: connection reset by peer"), false,
       false, std::nullopt},
      {"certificate failure", failed("TLS handshake failed: certificate verify failed"), false,
       false, std::nullopt},
      {"500", replied(500, "1"), false, false, std::nullopt},
      {"502", replied(502), false, false, std::nullopt},
      {"504", replied(504), false, false, std::nullopt},
      {"200", replied(200), false, false, std::nullopt},
      {"404", replied(404), false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<RetryReason> reason = retryReason(c.outcome, c.connectionNotMade, kNow);
    // Stops the test on a mismatch.
    ASSERT_EQ(reason.has_value(), c.retried);
    if (reason) {
      // An empty optional and 0 s are different results: "soon" gives the first, a past date the
      // second.
      EXPECT_EQ(reason->retryAfter, c.retryAfter);
    }
  }
}

// Retries 40 and 1000 show that the cap is chosen before any shift, since shifting a 64-bit value
// that far would be undefined. Random 0.0 leaves just `least`, and a least of two years comes out
// as one. The fractions are exact in binary, so the products are whole nanoseconds and can be
// tested for equality.
TEST(Retry, WaitIsRetryAfterPlusCappedExponentialJitter) {
  const struct {
    int retry;
    nanoseconds least;
    double random;
    nanoseconds wait;
  } cases[] = {
      {0, 0s, 0.0, 0s},
      {0, 0s, 0.5, 500ms},
      {1, 0s, 0.5, 1s},
      {2, 0s, 0.5, 2s},
      {4, 0s, 0.5, 8s},
      {5, 0s, 0.5, 15s},
      {6, 0s, 0.75, 22500ms},
      {40, 0s, 0.5, 15s},
      {1000, 0s, 0.5, 15s},
      {0, 1s, 0.0, 1s},
      {0, 1s, 0.25, 1250ms},
      {3, 10s, 0.5, 14s},
      {0, hours(24 * 365 * 2), 0.0, hours(24 * 365)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.retry);
    EXPECT_EQ(retryWait(c.retry, c.least, c.random), c.wait);
  }
}

// Covers delay seconds, three spellings of an HTTP date and values that are neither. 17 Dec 2027
// lies 366 days after kNow, one day over the limit, and so comes back as 365 days.
TEST(Retry, ReadsRetryAfter) {
  const struct {
    const char* value;
    std::optional<nanoseconds> wait;
  } cases[] = {
      {"0", 0s},
      {"1", 1s},
      {" 120 ", 120s},
      {"99999999999999999999999", hours(24 * 365)},
      {"Wed, 16 Dec 2026 12:01:00 GMT", 60s},
      {"Wednesday, 16-Dec-26 12:00:05 GMT", 5s},
      {"Wed Dec 16 12:00:02 2026", 2s},
      {"Tue, 15 Dec 2026 12:00:00 GMT", 0s},
      // Dates beyond the system clock's range (1677 to 2262) neither overflow nor come early.
      {"Fri, 31 Dec 9999 23:59:59 GMT", hours(24 * 365)},
      {"Fri Dec 31 23:59:59 9999", hours(24 * 365)},
      {"Mon, 01 Jan 0001 00:00:00 GMT", 0s},
      {"Sat, 01 Jan 2000 00:00:00 GMT", 0s},
      {"Fri, 17 Dec 2027 12:00:00 GMT", hours(24 * 365)},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"1.5", std::nullopt},
      {"1s", std::nullopt},
      {"tomorrow", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(readRetryAfter(c.value, kNow), c.wait);
  }
  // A date counts from the clock's reading to the nanosecond.
  EXPECT_EQ(readRetryAfter("Wed, 16 Dec 2026 12:00:30 GMT", kNow + 250ms), 29750ms);
  // The date equals the current second, so zero is returned before the 250 ms are subtracted;
  // otherwise the wait would be negative.
  EXPECT_EQ(readRetryAfter("Wed, 16 Dec 2026 12:00:00 GMT", kNow + 250ms), 0s);
}

}  // namespace
}  // namespace http
