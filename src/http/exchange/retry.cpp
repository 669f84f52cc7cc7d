/*
 * Turns the outcome of one attempt into a decision to retry and a length of wait. retryReason
 * picks the outcomes that qualify and has readRetryAfter turn the server's header into a duration;
 * that duration can then serve as the `least` of retryWait, which adds the random part. The
 * current time and the random number come in as arguments, so results depend on the inputs alone.
 */
#include "http/exchange/retry.h"

#include <algorithm>
#include <cstdint>

#include "http/exchange/http_date.h"

namespace http {

namespace chrono = std::chrono;

std::optional<RetryReason> retryReason(const ReplyOutcome& outcome, bool connectionNotMade,
                                       chrono::system_clock::time_point wallNow) {
  if (!outcome.ok) {
    if (!connectionNotMade) return std::nullopt;
    return RetryReason{outcome.cause, std::nullopt};
  }
  const int status = outcome.reply.status;
  if (status != 429 && status != 503) return std::nullopt;
  RetryReason reason{"status " + std::to_string(status), std::nullopt};
  // A value that cannot be read leaves retryAfter empty, but the retry itself still stands.
  if (!outcome.reply.retryAfter.empty())
    reason.retryAfter = readRetryAfter(outcome.reply.retryAfter, wallNow);
  return reason;
}

chrono::nanoseconds retryWait(int retry, chrono::nanoseconds least, double random) {
  // 1 s, 2 s, 4 s, 8 s, 16 s, then 30 s from the sixth retry on.
  const chrono::nanoseconds cap =
      retry >= 5 ? chrono::nanoseconds(kMaxBackoff) : chrono::seconds(std::int64_t{1} << retry);
  const chrono::nanoseconds spread(
      static_cast<std::int64_t>(static_cast<double>(cap.count()) * std::clamp(random, 0.0, 1.0)));
  // `least` is cut to a year before the addition, so the sum stays within a year and 30 s.
  // Example: retry 3 has a cap of 8 s; with random 0.5 and least 10 s the wait is 10 + 4 = 14 s.
  return std::min<chrono::nanoseconds>(least, kLongestRetryWait) + spread;
}

std::optional<chrono::nanoseconds> readRetryAfter(std::string_view value,
                                                  chrono::system_clock::time_point now) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  // A sign, a point or a unit sends the value to the date reader instead.
  if (value.find_first_not_of("0123456789") == std::string_view::npos) {
    constexpr std::int64_t kLongest =
        chrono::duration_cast<chrono::seconds>(kLongestRetryWait).count();
    std::int64_t seconds = 0;
    for (char c : value) {
      seconds = seconds * 10 + (c - '0');
      // Checked after each digit, so a very long number returns before `seconds` can overflow.
      if (seconds > kLongest) return kLongestRetryWait;
    }
    return chrono::seconds(seconds);
  }
  const std::optional<chrono::sys_seconds> date = readHttpDate(value);
  if (!date) return std::nullopt;
  // Compared in whole seconds first: a date of year 9999 (or 0001) is beyond what the clock's
  // nanoseconds can hold, and only a wait shorter than the longest is counted finer.
  const chrono::sys_seconds nowSeconds = chrono::floor<chrono::seconds>(now);
  const chrono::seconds ahead = *date - nowSeconds;
  if (ahead > kLongestRetryWait) return kLongestRetryWait;
  if (ahead <= chrono::seconds(0)) return chrono::nanoseconds(0);
  // `ahead` is at least 1 s here and the fraction below 1 s, so the wait stays positive.
  return ahead - (now - nowSeconds);
}

}  // namespace http
