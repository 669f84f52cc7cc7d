/*
 * Puts one sent request and one reply at a time to afterReply and checks the step it returns; no
 * connection is involved. Each sent URL goes through splitRequestUrl first, because afterReply
 * takes the parsed URL beside the planned request. A table covers which replies are followed and
 * how method, body and Referer change; two further tests cover the failures for an overlong
 * Location and for too many requests.
 */
#include "http/exchange/redirect.h"

#include <gtest/gtest.h>

namespace http {
namespace {

TEST(AfterReply, ChoosesTheFollowUp) {
  const PlannedRequest post{"POST", "http://192.0.2.10:8000/policy/", true, ""};
  // The Referer it was sent with must not be passed on: the follow-up names this request's own URL
  // instead.
  const PlannedRequest get{"GET", "http://192.0.2.10:8000/moved", false, "http://x/"};
  const PlannedRequest secure{"POST", "https://example.com/a", true, ""};
  // The host has no brackets here, so the last colon has to be taken as the start of port 8000.
  const PlannedRequest v6{"POST", "http://2001:db8::1:8000/instance/?hostname=a", true, ""};
  using Kind = RedirectStep::Kind;
  const struct {
    const char* name;
    const PlannedRequest& sent;
    int number;
    int status;
    std::string_view location;
    Kind kind;
    std::string method;
    bool sendsBody;
    std::string url;
    std::string referer;
  } cases[] = {
      {"303 turns POST into GET", post, 1, 303, "/next", Kind::Follow, "GET", false,
       "http://192.0.2.10:8000/next", "http://192.0.2.10:8000/policy/"},
      {"308 keeps POST and body", post, 1, 308, "v2", Kind::Follow, "POST", true,
       "http://192.0.2.10:8000/policy/v2", "http://192.0.2.10:8000/policy/"},
      {"307 after a GET stays a GET without body", get, 2, 307, "/again", Kind::Follow, "GET",
       false, "http://192.0.2.10:8000/again", "http://192.0.2.10:8000/moved"},
      {"https to http drops the Referer", secure, 1, 302, "http://example.com/b", Kind::Follow,
       "GET", false, "http://example.com/b", ""},
      {"https to https keeps it", secure, 1, 307, "/b", Kind::Follow, "POST", true,
       "https://example.com/b", "https://example.com/a"},
      {"an IPv6 host is bracketed in the follow-up and the Referer", v6, 1, 302, "/next",
       Kind::Follow, "GET", false, "http://[2001:db8::1]:8000/next",
       "http://[2001:db8::1]:8000/instance/?hostname=a"},
      {"ninth request may still be redirected", post, 9, 302, "/n", Kind::Follow, "GET", false,
       "http://192.0.2.10:8000/n", "http://192.0.2.10:8000/policy/"},
      {"no Location", post, 1, 302, "", Kind::Final, "", false, "", ""},
      {"300 is a reply", post, 1, 300, "/x", Kind::Final, "", false, "", ""},
      {"304 is a reply", post, 1, 304, "/x", Kind::Final, "", false, "", ""},
      {"200 is a reply", post, 1, 200, "/x", Kind::Final, "", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string cause;
    const RedirectStep step = afterReply(c.sent, splitRequestUrl(c.sent.url, cause).value(),
                                         c.number, c.status, c.location);
    EXPECT_EQ(step.kind, c.kind) << c.name;
    // In Final rows the remaining columns are only fillers: a default PlannedRequest has method
    // POST and sendsBody true, not the values listed there.
    if (c.kind != Kind::Follow) continue;
    EXPECT_EQ(step.next.method, c.method) << c.name;
    EXPECT_EQ(step.next.sendsBody, c.sendsBody) << c.name;
    EXPECT_EQ(step.next.url, c.url) << c.name;
    EXPECT_EQ(step.next.referer, c.referer) << c.name;
  }
}

// A Location longer than the client follows fails the exchange, named by the request that got
// it; one at the limit is followed.
TEST(AfterReply, FollowsNoLocationOver64KiB) {
  const PlannedRequest sent{"POST", "http://192.0.2.10:8000/policy/", true, ""};
  std::string cause;
  const RequestUrl sentUrl = splitRequestUrl(sent.url, cause).value();
  // The slash and 65535 letters make exactly 65536 bytes; the letter added below makes 65537.
  const std::string atLimit = "/" + std::string(kMaxLocationBytes - 1, 'a');
  EXPECT_EQ(afterReply(sent, sentUrl, 1, 302, atLimit).kind, RedirectStep::Kind::Follow);
  // Request 10 would also fail for the number of requests, so it shows that the length is checked
  // first and the overlong value does not become the error URL.
  for (int number : {1, 10}) {
    const RedirectStep step = afterReply(sent, sentUrl, number, 302, atLimit + "a");
    EXPECT_EQ(step.kind, RedirectStep::Kind::Fail);
    EXPECT_EQ(step.errorUrl, sent.url);
    EXPECT_EQ(step.cause, "Location header exceeds 64 KiB");
  }
}

TEST(AfterReply, StopsAfterTheTenthRequestWithTheLocationAsGiven) {
  const PlannedRequest sent{"GET", "http://192.0.2.10:8000/loop", false, ""};
  std::string cause;
  const RedirectStep step =
      afterReply(sent, splitRequestUrl(sent.url, cause).value(), 10, 302, "loop?n=11");
  EXPECT_EQ(step.kind, RedirectStep::Kind::Fail);
  // The relative value is not resolved against the sent URL, which would put a scheme and host in
  // front of it.
  EXPECT_EQ(step.errorUrl, "loop?n=11");
  EXPECT_EQ(step.cause, "stopped after 10 redirects");
}

}  // namespace
}  // namespace http
