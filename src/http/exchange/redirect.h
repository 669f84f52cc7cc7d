// The redirect policy: which replies are followed, and the request that follows them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "http/url/url.h"

namespace http {

/// Requests sent in one exchange at most: the first and nine follow-ups.
constexpr int kMaxRequests = 10;

/// The longest Location value followed: far beyond any URL a server takes in a request, and
/// short enough that the follow-up's copies of it, its trace and its error line stay small.
constexpr std::size_t kMaxLocationBytes = 64 * 1024;

struct PlannedRequest {
  std::string method = "POST";
  std::string url;
  /// Whether the request carries the exchange's body, with Content-Length (also when empty).
  bool sendsBody = true;
  std::string referer;  ///< empty: no Referer field
};

struct RedirectStep {
  enum class Kind { Final, Follow, Fail };
  Kind kind = Kind::Final;
  PlannedRequest next;   ///< Follow: the follow-up request
  std::string errorUrl;  ///< Fail: the URL for the error text
  std::string cause;     ///< Fail: the cause
};

/// What follows the reply to the `requestNumber`-th request (from 1) of an exchange. A 301,
/// 302 or 303 with a Location is followed with GET and no body; a 307 or 308 with the same
/// method and body. The follow-up carries a Referer unless it leaves https for http. Anything
/// else is the exchange's reply (Final). Fails when the Location value is longer than
/// kMaxLocationBytes ("Location header exceeds 64 KiB"), when the tenth request is redirected
/// again ("stopped after 10 redirects", with the Location value as given for the URL) or the
/// Location value does not parse.
RedirectStep afterReply(const PlannedRequest& sent, const RequestUrl& sentUrl, int requestNumber,
                        int status, std::string_view location);

}  // namespace http
