#include "http/exchange/redirect.h"

#include <optional>

#include "text/ascii.h"

namespace http {

RedirectStep afterReply(const PlannedRequest& sent, const RequestUrl& sentUrl, int requestNumber,
                        int status, std::string_view location) {
  RedirectStep step;
  const bool asGet = status == 301 || status == 302 || status == 303;
  const bool sameMethod = status == 307 || status == 308;
  if ((!asGet && !sameMethod) || location.empty()) return step;

  step.kind = RedirectStep::Kind::Fail;
  if (location.size() > kMaxLocationBytes) {
    step.errorUrl = sent.url;
    step.cause = "Location header exceeds 64 KiB";
    return step;
  }
  if (requestNumber >= kMaxRequests) {
    step.errorUrl = std::string(location);
    step.cause = "stopped after 10 redirects";
    return step;
  }
  const std::optional<std::string> target = resolveLocation(sentUrl, location, step.cause);
  if (!target) {
    step.errorUrl = sent.url;
    return step;
  }

  step.kind = RedirectStep::Kind::Follow;
  step.cause.clear();
  step.next.url = *target;
  step.next.method = asGet ? "GET" : sent.method;
  step.next.sendsBody = asGet ? false : sent.sendsBody;
  // An https page's address is not handed on to a plain http server.
  const bool leavesHttps = sentUrl.https && !text::startsWithIgnoringCase(*target, "https:");
  if (!leavesHttps) step.next.referer = absoluteTarget(sentUrl);
  return step;
}

}  // namespace http
