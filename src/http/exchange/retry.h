// When a failed request may be made again, and how long to wait first. A request is made again
// only when the server provably did not act on it: no connection could be made (to it or to
// the proxy), or it answered 429 or 503. A request that was written without a complete reply
// coming back is never made again: the server may have acted on it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "http/exchange/reply_reader.h"

namespace http {

/// The cap of the random part of a wait, however many retries came before.
constexpr std::chrono::seconds kMaxBackoff{30};

/// The longest wait a server can ask for (Retry-After): longer ones are as good as never, the
/// budget runs out first. Keeping below it keeps every sum of waits and clock readings far
/// from overflow.
constexpr std::chrono::hours kLongestRetryWait{24 * 365};

struct RetryReason {
  std::string text;  ///< for the trace: the cause, or "status 503"
  /// The least wait the server asked for (Retry-After), when it asked.
  std::optional<std::chrono::nanoseconds> retryAfter;
};

/// Why the attempt that ended so may be made again, or nullopt when it must not be.
/// `connectionNotMade` says the attempt failed before a connection to the server or the proxy
/// was open; `wallNow` dates a Retry-After given as a date.
std::optional<RetryReason> retryReason(const ReplyOutcome& outcome, bool connectionNotMade,
                                       std::chrono::system_clock::time_point wallNow);

/// The wait before retry number `retry` (0 for the first): `least`, plus a random part of
/// `random` (in [0, 1)) times min(30 s, 1 s * 2^retry), so that many clients told the same
/// thing do not come back in the same instant.
std::chrono::nanoseconds retryWait(int retry, std::chrono::nanoseconds least, double random);

/// A Retry-After value as a wait from `now`: delay seconds ("120") or an HTTP date (a date
/// already past waits nothing). A wait beyond a year, in seconds or up to a date as far as
/// year 9999, is a year. Nullopt when the value is neither.
std::optional<std::chrono::nanoseconds> readRetryAfter(std::string_view value,
                                                       std::chrono::system_clock::time_point now);

}  // namespace http
