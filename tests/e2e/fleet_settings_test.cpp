// The settings a fleet rollout gives in the environment: HOV_RETRY_MAX_TIME (failed requests
// made again), HOV_MAX_TIME (the whole run's time), HOV_DEBUG (the trace on standard error), and
// a setting that cannot be read. Waits stay short: Retry-After 0 or 1 and budgets of a second.
#include <gtest/gtest.h>

#include <regex>

#include "hov_version.h"
#include "network_namespace.h"
#include "registration.h"

namespace e2e {
namespace {

using namespace testsupport;

const std::string kInstance = "/instance/?hostname=web1";

std::vector<std::string> targets(const std::vector<Request>& requests) {
  std::vector<std::string> out;
  for (const Request& request : requests) out.push_back(request.target);
  return out;
}

std::string describe(const std::map<std::string, std::string>& environment) {
  std::string text;
  for (const auto& [name, value] : environment) text += name + "=" + value + " ";
  return text;
}

// The wiring of an unreadable setting: the run ends before any connection, with the fatal line
// and status 1. What each variable accepts and how each refusal reads is the unit table of
// src/commands/run_settings_test.cpp.
TEST(Settings, AnUnreadableSettingFailsBeforeAnyExchange) {
  const std::string a = loopback(60);
  Outcome got = runAgainst(a, {{reply(200, "OK", "i")}, {reply(200, "OK", "p")}}, registerArgs(a),
                           {{"HOV_MAX_TIME", "soon"}});
  EXPECT_EQ(got.run.status, 1);
  EXPECT_EQ(got.run.out, "");
  EXPECT_TRUE(isFatalLogLine(got.run.err,
                             "HOV_MAX_TIME=\"soon\" is not a duration: write seconds (90, 2.5) or "
                             "a number with s, m or h (90s, 2m, 1h)"))
      << got.run.err;
  EXPECT_EQ(got.connections, 0);
}

// Settings that only allow something change nothing while nothing goes wrong: the same
// requests, the same output, byte for byte.
TEST(Settings, ChangeNothingWhenNothingGoesWrong) {
  const std::string a = loopback(61);
  const Script script = {{reply(200, "OK", "instance\n")}, {reply(404, "Not Found", "gone")}};
  const Outcome plain = runAgainst(a, script, registerArgs(a));
  for (const std::map<std::string, std::string>& environment :
       std::vector<std::map<std::string, std::string>>{{{"HOV_RETRY_MAX_TIME", "5"}},
                                                       {{"HOV_MAX_TIME", "1h"}},
                                                       {{"HOV_DEBUG", "0"}},
                                                       {{"HOV_RETRY_MAX_TIME", "0"}}}) {
    SCOPED_TRACE(describe(environment));
    const Outcome got = runAgainst(a, script, registerArgs(a), environment);
    EXPECT_EQ(got.run.status, plain.run.status);
    EXPECT_EQ(got.run.out, plain.run.out);
    EXPECT_EQ(fatalMessage(got.run.err), fatalMessage(plain.run.err));
    ASSERT_EQ(got.requests.size(), plain.requests.size());
    for (std::size_t i = 0; i < got.requests.size(); ++i)
      EXPECT_EQ(got.requests[i].bytes, plain.requests[i].bytes);
  }
}

// The wiring of HOV_RETRY_MAX_TIME: a busy reply to the policy request (429, with a
// Retry-After date already past) is asked again, and only it. Which failures are asked again,
// how long each wait is and what ends when the budget runs out are the client's unit tables
// (src/http/client_retry_test.cpp, src/http/exchange/retry_test.cpp, with a clock of their own).
TEST(Retries, ABusyControllerIsAskedAgainForTheFailedRequestOnly) {
  const std::string a = loopback(62);
  Outcome got = runAgainst(a,
                           {{reply(200, "OK", "i|")},
                            {reply(429, "Too Many Requests", "slow down",
                                   {"Retry-After: Thu, 01 Jan 2015 00:00:00 GMT"})},
                            {reply(200, "OK", "p")}},
                           registerArgs(a), {{"HOV_RETRY_MAX_TIME", "30"}});
  EXPECT_EQ(got.run.status, 0) << got.run.err;
  EXPECT_EQ(got.run.out, "i|p");
  EXPECT_EQ(got.run.err, "");
  EXPECT_EQ(targets(got.requests), (std::vector<std::string>{kInstance, "/policy/", "/policy/"}));
}

// A controller that answers the instance request, then stalls in the policy exchange, holds the
// run no longer than HOV_MAX_TIME: the limit is the whole run's, the fatal line names the
// request that was waiting, and nothing of a body still coming is written. Where else in an
// exchange the limit may pass, and a name server that never answers, are the client's unit
// table (src/http/client_retry_test.cpp).
TEST(RunLimit, AStallingControllerEndsTheRunAtTheLimit) {
  const struct {
    const char* name;
    std::string policyReply;  // sent, and then nothing more
  } cases[] = {
      {"no reply", ""},
      {"a body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nregistered "},
  };
  const std::string a = loopback(66);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome got =
        runAgainst(a,
                   [&](Peer& peer) {
                     if (!peer.readRequest()) return;
                     peer.send(reply(200, "OK", "i|"));
                     if (peer.readRequest()) peer.send(c.policyReply);
                     peer.awaitClientClose();
                   },
                   registerArgs(a), {{"HOV_MAX_TIME", "1"}, {"HOV_RETRY_MAX_TIME", "30"}});
    EXPECT_EQ(got.run.status, 1);
    EXPECT_EQ(got.run.out, "i|");
    EXPECT_TRUE(isFatalLogLine(got.run.err,
                               "Post \"" + policyUrl(a) + "\": no answer within HOV_MAX_TIME (1s)"))
        << got.run.err;
  }
}

// Every trace line starts with "hov: "; the first names version and system.
void expectTraceShape(const std::string& err) {
  static const std::regex opening("^hov: hov " HOV_VERSION
                                  " (linux|windows)/(amd64|arm64|ppc64le|s390x)\n");
  EXPECT_TRUE(std::regex_search(err, opening)) << err;
  std::size_t start = 0;
  while (start < err.size()) {
    const std::size_t end = err.find('\n', start);
    EXPECT_EQ(err.compare(start, 5, "hov: "), 0) << err.substr(start, end - start);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

TEST(RunTrace, StepsOnStandardErrorNothingOnStandardOutput) {
  const std::string a = loopback(67);
  Outcome got = runAgainst(a,
                           {{reply(503, "Service Unavailable", "busy", {"Retry-After: 0"})},
                            {reply(302, "Found", "", {"Location: /instance/again"})},
                            {reply(200, "OK \xe2\x80\xae", "i|")},
                            {reply(200, "OK", "p")}},
                           registerArgs(a), {{"HOV_DEBUG", "1"}, {"HOV_RETRY_MAX_TIME", "30"}});
  EXPECT_EQ(got.run.status, 0) << got.run.err;
  EXPECT_EQ(got.run.out, "i|p");
  expectTraceShape(got.run.err);
  const std::string& err = got.run.err;
  const std::string base = "http://" + a + ":8000";
  for (const std::string& expected : std::vector<std::string>{
           "hov: HOV_RETRY_MAX_TIME 30s, HOV_MAX_TIME unset, HOV_DEBUG 1\n",
           "hov: no proxy for " + base + kInstance +
               ": HTTP_PROXY and http_proxy are unset or empty\n",
           "hov: connected to " + a + ":8000 in ",
           "hov: > POST " + kInstance + " HTTP/1.1\n",
           "hov: < 503 Service Unavailable in ",
           "hov: retry 1 in ",
           ": status 503, Retry-After 0\n",
           "hov: redirect 302 to " + base + "/instance/again: GET\n",
           "hov: > GET /instance/again HTTP/1.1\n",
           "hov: < 200 \"OK \\u202e\" in ",
           "hov: reusing the connection\n",
           "hov: > POST /policy/ HTTP/1.1\n",
       })
    EXPECT_NE(err.find(expected), std::string::npos) << expected << "\nin:\n" << err;
  EXPECT_EQ(err.find("Host:"), std::string::npos) << "fields only at level 2";
  EXPECT_EQ(err.find("\xe2\x80\xae"), std::string::npos) << "server text is escaped";
}

TEST(RunTrace, DetailsNeverShowCredentials) {
  HOV_ENTER_NETWORK_NAMESPACE();
  FakeController proxy("127.0.0.1", 3128,
                       {{reply(200, "OK", "via proxy|", {"X-Note: \xe2\x80\xaering"})},
                        {reply(200, "OK", std::string(3000, 'p'))}});
  ASSERT_EQ(proxy.error(), "");
  const ProgramResult run =
      runHov(registerArgs("192.0.2.10"),
             {{"HTTP_PROXY", "http://fleet:s3cret@127.0.0.1:3128"}, {"HOV_DEBUG", "2"}});
  const std::vector<Request> seen = proxy.finish();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "via proxy|" + std::string(3000, 'p'));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(headerValue(seen[0].bytes, "Proxy-Authorization"), "Basic ZmxlZXQ6czNjcmV0");
  expectTraceShape(run.err);
  for (const char* secret : {"s3cret", "fleet:", "ZmxlZXQ6czNjcmV0", "\xe2\x80\xae"})
    EXPECT_EQ(run.err.find(secret), std::string::npos) << secret << " in:\n" << run.err;
  for (const std::string& expected : std::vector<std::string>{
           "hov: proxy http://***@127.0.0.1:3128 for "
           "http://192.0.2.10:8000/instance/?hostname=web1: from HTTP_PROXY\n",
           "hov: connected to the proxy 127.0.0.1:3128 in ",
           "hov: > POST http://192.0.2.10:8000/instance/?hostname=web1 HTTP/1.1\n",
           "hov: > Host: 192.0.2.10:8000\n",
           "hov: > Proxy-Authorization: ***\n",
           "hov: > body (52 bytes): \"copies=3&freq=0+2+%2A+%2A+%2A&hostname=web1&tool=tar\"\n",
           "hov: < X-Note: \"\\u202ering\"\n",
           "hov: < body (10 bytes): \"via proxy|\"\n",
           "hov: < body (3000 bytes, the first 2048): \"" + std::string(2048, 'p') + "\"\n",
       })
    EXPECT_NE(run.err.find(expected), std::string::npos) << expected << "\nin:\n" << run.err;
}

}  // namespace
}  // namespace e2e
