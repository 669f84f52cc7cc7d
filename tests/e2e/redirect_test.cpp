// Following redirects from the controller.
#include <gtest/gtest.h>

#include "registration.h"

namespace e2e {
namespace {

using namespace testsupport;

const std::string kForm = "copies=3&freq=0+2+%2A+%2A+%2A&hostname=web1&tool=tar";

// The wiring of redirects, in one run: the instance request repeated as a POST after a 307,
// then sent as a GET after a 303; the policy request repeated with its form after a 308 to an
// absolute URL. Every status, the request each one makes and when following stops are the
// client's unit tables (src/http/client_test.cpp, src/http/exchange/redirect_test.cpp).
TEST(Redirects, AreFollowedWithTheMethodTheStatusAsksFor) {
  const std::string a = loopback(30);
  const std::string base = "http://" + a + ":8000";
  Outcome got =
      runAgainst(a,
                 {{reply(307, "Temporary Redirect", "", {"Location: /instance/v2?hostname=web1"})},
                  {reply(303, "See Other", "ignored", {"Location: /moved?x=1"})},
                  {reply(200, "OK", "moved\n")},
                  {reply(308, "Permanent Redirect", "", {"Location: " + base + "/policy/v2"})},
                  {reply(200, "OK", "policy\n")}},
                 registerArgs(a));
  EXPECT_EQ(got.run.status, 0) << got.run.err;
  EXPECT_EQ(got.run.out, "moved\npolicy\n");
  ASSERT_EQ(got.requests.size(), 5u);

  const Request& repeated = got.requests[1];
  EXPECT_EQ(repeated.method, "POST");
  EXPECT_EQ(repeated.target, "/instance/v2?hostname=web1");
  EXPECT_EQ(headerValue(repeated.bytes, "Content-Length"), "0");
  EXPECT_EQ(headerValue(repeated.bytes, "Referer"), base + "/instance/?hostname=web1");

  const std::string& follow = got.requests[2].bytes;
  EXPECT_EQ(follow.substr(0, follow.find("\r\n")), "GET /moved?x=1 HTTP/1.1");
  EXPECT_EQ(headerValue(follow, "Host"), a + ":8000");
  EXPECT_EQ(headerValue(follow, "Content-Length"), "");
  EXPECT_EQ(headerValue(follow, "Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(headerValue(follow, "Referer"), base + "/instance/v2?hostname=web1");
  EXPECT_EQ(headerValue(follow, "Accept-Encoding"), "gzip");
  EXPECT_EQ(got.requests[2].body, "");

  EXPECT_EQ(got.requests[3].target, "/policy/");
  const Request& policy = got.requests[4];
  EXPECT_EQ(policy.method, "POST");
  EXPECT_EQ(policy.target, "/policy/v2");
  EXPECT_EQ(policy.body, kForm);
  EXPECT_EQ(headerValue(policy.bytes, "Content-Length"), std::to_string(kForm.size()));
  EXPECT_EQ(headerValue(policy.bytes, "Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(headerValue(policy.bytes, "Referer"), base + "/policy/");
}

TEST(Redirects, UnparsableLocationFailsTheExchange) {
  const std::string a = loopback(33);
  Outcome got =
      runAgainst(a, {{reply(302, "Found", "", {"Location: http://[::1"})}}, registerArgs(a));
  EXPECT_EQ(got.run.status, 1);
  EXPECT_EQ(got.run.out, "");
  EXPECT_EQ(got.requests.size(), 1u);
  EXPECT_TRUE(isFatalLineStartingWith(got.run.err, "Post \"" + instanceUrl(a) +
                                                       "\": failed to parse Location header "
                                                       "\"http://[::1\": "));
}

// The user part of a Location value stays unshown, also when the value does not parse.
TEST(Redirects, UnparsableLocationNeverShowsItsUserInfo) {
  const std::string a = loopback(37);
  Outcome got =
      runAgainst(a, {{reply(302, "Found", "", {"Location: http://admin:s3cret@host:8000/x y"})}},
                 registerArgs(a));
  EXPECT_EQ(got.run.status, 1);
  EXPECT_TRUE(isFatalLogLine(got.run.err, "Post \"" + instanceUrl(a) +
                                              "\": failed to parse Location header "
                                              "\"http://***@host:8000/x y\": invalid character "
                                              "\" \" in URL"))
      << got.run.err;
  EXPECT_EQ(got.run.err.find("s3cret"), std::string::npos) << got.run.err;
}

// A host that is neither an address nor a name is refused before any lookup or connection: the
// C library reads 127.0.0.010 as 127.0.0.8, a certificate check as 127.0.0.10.
TEST(Redirects, NumericHostsThatAreNoAddressAreRefused) {
  const std::string a = loopback(35);
  for (const std::string host : {"127.0.0.010", "127.1", "0x7f.0.0.1"}) {
    SCOPED_TRACE(host);
    const std::string next = "https://" + host + ":8443/instance/";
    Outcome got =
        runAgainst(a, {{reply(307, "Moved", "", {"Location: " + next})}}, registerArgs(a));
    EXPECT_EQ(got.run.status, 1);
    EXPECT_EQ(got.run.out, "");
    EXPECT_EQ(got.requests.size(), 1u);
    EXPECT_TRUE(isFatalLogLine(got.run.err, "Post \"" + next + "\": invalid host \"" + host +
                                                "\": neither an IP address nor a DNS name"))
        << got.run.err;
  }
}

// Names that only mean this machine reach loopback without a lookup and never through a
// proxy, the final dot included; a name with an empty label is refused before the proxy sees
// anything (a TLS library would take ".test" for any name under test).
TEST(Redirects, LoopbackNamesAndEmptyLabelsOfAnySetting) {
  const std::string a = loopback(36);
  FakeController proxy(a, 0, Script{});
  ASSERT_EQ(proxy.error(), "");
  const std::string proxyUrl = "http://" + a + ":" + std::to_string(proxy.port());
  const std::map<std::string, std::string> proxies = {{"HTTP_PROXY", proxyUrl},
                                                      {"HTTPS_PROXY", proxyUrl}};
  for (const std::string host : {"localhost.", "ctl.localhost", "LOCALHOST"}) {
    SCOPED_TRACE(host);
    FakeController local("127.0.0.1", 0, {{reply(200, "OK", "local|")}});
    ASSERT_EQ(local.error(), "");
    const std::string next = "http://" + host + ":" + std::to_string(local.port()) + "/instance/";
    Outcome got =
        runAgainst(a, {{reply(307, "Moved", "", {"Location: " + next})}, {reply(200, "OK", "p")}},
                   registerArgs(a), proxies);
    EXPECT_EQ(got.run.status, 0) << got.run.err;
    EXPECT_EQ(got.run.out, "local|p");
    const std::vector<Request> reached = local.finish();
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_EQ(headerValue(reached[0].bytes, "Host"), host + ":" + std::to_string(local.port()));
  }
  const struct {
    std::string next, host;
  } refused[] = {{"https://.test/instance/", ".test"},
                 {"http://www..example.test/", "www..example.test"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.next);
    Outcome got = runAgainst(a, {{reply(307, "Moved", "", {"Location: " + c.next})}},
                             registerArgs(a), proxies);
    EXPECT_EQ(got.run.status, 1);
    EXPECT_TRUE(isFatalLogLine(got.run.err, "Post \"" + c.next + "\": invalid host \"" + c.host +
                                                "\": a DNS name with an empty label"))
        << got.run.err;
  }
  EXPECT_EQ(proxy.finish().size(), 0u);
  EXPECT_EQ(proxy.connections(), 0);
}

// A server's Location text reaches the terminal only escaped: a C1 control sequence introducer
// (U+009B) and a right-to-left override (U+202E) would otherwise act on the user's screen.
TEST(Redirects, HostileLocationIsEscapedInTheFatalLine) {
  const std::string a = loopback(34);
  Outcome got = runAgainst(a,
                           {{reply(302, "Found", "",
                                   {"Location: /\xc2\x9b"
                                    "31m\xe2\x80\xaetxt.exe"})}},
                           registerArgs(a));
  EXPECT_EQ(got.run.status, 1);
  EXPECT_EQ(got.run.out, "");
  const std::string cause = "Post \"http://" + a +
                            ":8000/instance/?hostname=web1\": failed to parse Location header "
                            "\"/\\u009b31m\\u202etxt.exe\": invalid character \"\\xc2\" in URL";
  EXPECT_TRUE(isFatalLogLine(got.run.err, cause)) << got.run.err;
  EXPECT_EQ(got.run.err.find("\xc2\x9b"), std::string::npos) << got.run.err;
  EXPECT_EQ(got.run.err.find("\xe2\x80\xae"), std::string::npos) << got.run.err;
}

}  // namespace
}  // namespace e2e
