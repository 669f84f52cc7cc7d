// Retries and the run limit of the client, against loopback servers, with a clock of the test's
// own: the waits are recorded, never slept.
#include <gtest/gtest.h>

#include <atomic>

#include "dead_ports.h"
#include "fake_controller.h"
#include "fake_dns.h"
#include "fake_environment.h"
#include "gzip_data.h"
#include "http/client.h"
#include "test_certificate.h"
#include "tls_server.h"

namespace http {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using testsupport::FakeController;
using testsupport::Peer;
using testsupport::RefusingPort;
using testsupport::Request;
using testsupport::Routine;
using testsupport::Script;
using testsupport::SilentListener;
using testsupport::Step;
using testsupport::TestCertificate;
using testsupport::TlsServer;

constexpr std::string_view kForm = "application/x-www-form-urlencoded";
const system_clock::time_point kWallNow = sys_days(year(2026) / December / 16) + 12h;

// Time moves only when the client sleeps; every wait is recorded.
struct FakeTime {
  steady_clock::time_point start = steady_clock::now();
  nanoseconds slept{0};
  std::vector<nanoseconds> waits;

  RetryClock clock() {
    return RetryClock{
        [this] { return start + slept; },
        [this] { return kWallNow + duration_cast<system_clock::duration>(slept); },
        [this](nanoseconds wait) {
          waits.push_back(wait);
          slept += wait;
        },
        [] { return 0.5; },
    };
  }
};

ClientOptions plain() {
  ClientOptions options;
  options.environment = testsupport::fakeEnvironment({});
  return options;
}

ClientOptions retrying(FakeTime& time, nanoseconds budget) {
  ClientOptions options = plain();
  options.retryBudget = budget;
  options.retryClock = time.clock();
  return options;
}

std::string url(int port, std::string_view path = "/instance/?hostname=web1") {
  return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

Step status(int code, std::string_view extra = "", std::string body = "busy") {
  return {"HTTP/1.1 " + std::to_string(code) + " X\r\n" + std::string(extra) +
          "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body};
}

TEST(ClientRetry, BusyRepliesAreAskedAgainAfterTheirRetryAfterPlusJitter) {
  const struct {
    const char* name;
    Script answers;
    std::vector<nanoseconds> waits;
  } cases[] = {
      {"503 without Retry-After", {status(503), status(503), status(200, "", "ok")}, {500ms, 1s}},
      {"429 with seconds", {status(429, "Retry-After: 3\r\n"), status(200, "", "ok")}, {3500ms}},
      {"503 with a date",
       {status(503, "Retry-After: Wed, 16 Dec 2026 12:00:10 GMT\r\n"), status(200, "", "ok")},
       {10500ms}},
      {"503 with Retry-After 0",
       {status(503, "Retry-After: 0\r\n"), status(200, "", "ok")},
       {500ms}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeController server("127.0.0.1", 0, c.answers);
    ASSERT_EQ(server.error(), "");
    FakeTime time;
    Client client(retrying(time, 60s));
    const PostResult result = client.post(url(server.port()), kForm, std::nullopt);
    ASSERT_TRUE(result.reply) << result.error;
    EXPECT_EQ(result.reply->status, 200);
    EXPECT_EQ(result.reply->body, "ok");
    EXPECT_EQ(time.waits, c.waits);
    EXPECT_EQ(server.finish().size(), c.answers.size());
  }
}

TEST(ClientRetry, WhatTheServerMayHaveActedOnIsNeverAskedAgain) {
  const struct {
    const char* name;
    Step answer;
    bool replied;
  } cases[] = {
      {"500", status(500, "Retry-After: 1\r\n"), true},
      {"502", status(502), true},
      {"404", status(404), true},
      {"closed after the request", {"", true}, false},
      {"cut off in the head", {"HTTP/1.1 503 X\r\nContent-Len", true}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeController server("127.0.0.1", 0, Script{c.answer});
    ASSERT_EQ(server.error(), "");
    FakeTime time;
    Client client(retrying(time, 60s));
    const PostResult result = client.post(url(server.port()), kForm, std::nullopt);
    EXPECT_EQ(result.reply.has_value(), c.replied) << result.error;
    EXPECT_TRUE(time.waits.empty());
    EXPECT_EQ(server.finish().size(), 1u);
  }
}

// A name server failing may pass: the lookup is made again within the budget.
TEST(ClientRetry, AFailedLookupIsMadeAgain) {
  testsupport::FakeDns dns({{"proxy.test", {{}, {}, true}}});
  ASSERT_FALSE(dns.address().empty());
  FakeTime time;
  ClientOptions options = retrying(time, 3s);
  options.environment = testsupport::fakeEnvironment({{"HTTP_PROXY", "proxy.test:3128"}});
  options.nameServers = dns.address();
  Client client(options);
  const std::string target = "http://192.0.2.10:8000/instance/";
  EXPECT_EQ(client.post(target, kForm, std::nullopt).error,
            "Post \"" + target +
                "\": proxyconnect tcp: dial tcp: lookup proxy.test: temporary failure in name "
                "resolution");
  // Waits of 0.5 s and 1 s; the next, 2 s, would end after 3 s.
  EXPECT_EQ(time.waits, (std::vector<nanoseconds>{500ms, 1s}));
}

TEST(ClientRetry, WhenTheBudgetRunsOutTheLastFailureIsReportedAsWithoutRetries) {
  // Refused: waits of 0.5, 1, 2, 4 s (7.5 s); the next one, 8 s, would end after 10 s.
  RefusingPort refusing;
  ASSERT_NE(refusing.port(), 0);
  FakeTime time;
  Client retried(retrying(time, 10s));
  const PostResult failed = retried.post(url(refusing.port()), kForm, std::nullopt);
  const PostResult once = Client(plain()).post(url(refusing.port()), kForm, std::nullopt);
  ASSERT_FALSE(failed.reply);
  EXPECT_EQ(failed.error, once.error);
  EXPECT_EQ(failed.error, "Post \"" + url(refusing.port()) + "\": dial tcp 127.0.0.1:" +
                              std::to_string(refusing.port()) + ": connect: connection refused");
  EXPECT_EQ(time.waits, (std::vector<nanoseconds>{500ms, 1s, 2s, 4s}));

  // A Retry-After beyond the budget: the 503 itself is the reply.
  FakeController server("127.0.0.1", 0, Script{status(503, "Retry-After: 120\r\n")});
  ASSERT_EQ(server.error(), "");
  FakeTime busy;
  Client client(retrying(busy, 60s));
  const PostResult result = client.post(url(server.port()), kForm, std::nullopt);
  ASSERT_TRUE(result.reply) << result.error;
  EXPECT_EQ(result.reply->status, 503);
  EXPECT_EQ(result.reply->body, "busy");
  EXPECT_TRUE(busy.waits.empty());
  EXPECT_EQ(server.finish().size(), 1u);
}

TEST(ClientRetry, OnlyTheFailedRequestIsMadeAgain) {
  // The instance exchange succeeds; the policy exchange is redirected, and the follow-up is
  // refused once for load: the follow-up alone is asked again.
  std::atomic<int> busy = 1;
  const auto answer = [&](const Request& request) {
    if (request.bytes.starts_with("POST /instance/")) return status(200, "", "instance");
    if (request.bytes.starts_with("POST /policy/"))
      return Step{"HTTP/1.1 307 X\r\nLocation: /v2/policy/\r\nContent-Length: 0\r\n\r\n"};
    if (busy-- > 0) return status(503, "Retry-After: 1\r\n");
    return status(200, "", "policy");
  };
  FakeController server("127.0.0.1", 0, [&](Peer& peer) {
    while (const std::optional<Request> request = peer.readRequest())
      if (!peer.send(answer(*request).reply)) return;
  });
  ASSERT_EQ(server.error(), "");
  FakeTime time;
  Client client(retrying(time, 60s));
  ASSERT_TRUE(client.post(url(server.port()), kForm, std::nullopt).reply);
  const PostResult policy = client.post(url(server.port(), "/policy/"), kForm, "copies=1");
  ASSERT_TRUE(policy.reply) << policy.error;
  EXPECT_EQ(policy.reply->body, "policy");
  std::vector<std::string> lines;
  for (const Request& seen : server.finish())
    lines.push_back(seen.bytes.substr(0, seen.bytes.find('\r')));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "POST /instance/?hostname=web1 HTTP/1.1",
                       "POST /policy/ HTTP/1.1",
                       "POST /v2/policy/ HTTP/1.1",
                       "POST /v2/policy/ HTTP/1.1",
                   }));
  EXPECT_EQ(time.waits, std::vector<nanoseconds>{1500ms});
}

TEST(ClientRetry, WithoutABudgetNothingIsMadeAgain) {
  FakeController server("127.0.0.1", 0, Script{status(503, "Retry-After: 0\r\n")});
  ASSERT_EQ(server.error(), "");
  Client client(plain());
  const PostResult result = client.post(url(server.port()), kForm, std::nullopt);
  ASSERT_TRUE(result.reply);
  EXPECT_EQ(result.reply->status, 503);
  EXPECT_EQ(server.finish().size(), 1u);
}

// For each request, reads it and sends the next of `replies` (an empty one sends nothing); then
// waits for the client to go.
Routine sendsThenStalls(std::vector<std::string> replies) {
  return [replies](Peer& peer) {
    for (const std::string& bytes : replies)
      if (!peer.readRequest() || !peer.send(bytes)) return;
    peer.awaitClientClose();
  };
}

// Filled: a listener whose queue is full; Silent: one that accepts and never answers; Playing:
// a server that sends `replies`, then stalls; RedirectingToTls: a server that sends the request
// to a TLS server, which sends `replies[0]`, then stalls.
enum class Server { Filled, Silent, Playing, RedirectingToTls };

// A point of an exchange where the run's limit passes, and the server that holds it there.
struct LimitCase {
  const char* name;
  Server server;
  std::vector<std::string> replies;
  std::size_t bodySize = 0;      // of the request that the limit ends
  bool afterAnExchange = false;  // a first exchange succeeds on the same client
  std::string failedPath = "/instance/?hostname=web1";
  bool viaTunnel = false;  // an https URL through HTTPS_PROXY, the server being the proxy
};

// Runs the case with a limit of half a second: the exchange fails with the limit's cause, and
// at the limit, not before.
void expectEndsAtTheLimit(const LimitCase& c) {
  std::optional<SilentListener> silent;
  std::optional<FakeController> playing;
  std::optional<TlsServer> secure;
  ClientOptions options = plain();
  std::string secureUrl;
  int port = 0;
  if (c.server == Server::RedirectingToTls) {
    static const TestCertificate credentials = TestCertificate::selfSigned("IP:127.0.0.1");
    secure.emplace(
        credentials, [reply = c.replies.at(0)](const std::string&) { return reply; },
        /*tunnel=*/false, TlsServer::AfterAnswer::Stall);
    secureUrl = "https://127.0.0.1:" + std::to_string(secure->port()) + c.failedPath;
    options.extraTrustedCertificates = credentials.pem();
    playing.emplace("127.0.0.1", 0,
                    sendsThenStalls({"HTTP/1.1 307 X\r\nLocation: " + secureUrl +
                                     "\r\nContent-Length: 0\r\n\r\n"}));
    ASSERT_EQ(playing->error(), "");
    port = playing->port();
  } else if (c.server == Server::Playing) {
    playing.emplace("127.0.0.1", 0, sendsThenStalls(c.replies));
    ASSERT_EQ(playing->error(), "");
    port = playing->port();
  } else {
    silent.emplace();
    ASSERT_TRUE(c.server == Server::Silent || silent->fillQueue());
    port = silent->port();
  }
  std::string target = secure ? secureUrl : url(port, c.failedPath);
  if (c.viaTunnel) {
    options.environment =
        testsupport::fakeEnvironment({{"HTTPS_PROXY", "http://127.0.0.1:" + std::to_string(port)}});
    target = "https://192.0.2.10:8443/instance/";
  }
  const auto started = steady_clock::now();
  options.runLimit = RunLimit{started + 500ms, "HOV_MAX_TIME (0.5s)"};
  Client client(options);
  if (c.afterAnExchange) {
    ASSERT_TRUE(client.post(url(port), kForm, std::nullopt).reply);
  }
  const std::string posted = c.afterAnExchange || c.viaTunnel ? target : url(port);
  const PostResult result = client.post(posted, kForm, std::string(c.bodySize, 'b'));
  const auto took = steady_clock::now() - started;
  EXPECT_FALSE(result.reply);
  EXPECT_EQ(result.error, "Post \"" + target + "\": no answer within HOV_MAX_TIME (0.5s)");
  EXPECT_GE(took, 500ms);
  EXPECT_LT(took, 20s) << "the limit ended the wait";
  // The limit passed in the TLS server's reply, not before the request reached it.
  if (secure) {
    EXPECT_EQ(secure->requests(), 1);
  }
}

// Wherever the run's limit passes in an exchange, the exchange fails with "no answer within",
// naming the request that was waiting; nothing of a reply that was still coming is returned.
TEST(ClientRunLimit, EndsTheExchangeWhereverTheLimitPasses) {
  const std::string zipped = testsupport::gzipped(std::string(100000, 'z'));
  const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  const LimitCase cases[] = {
      {"connecting", Server::Filled, {}},
      {"writing the request", Server::Silent, {}, 32 << 20},
      {"waiting for the head", Server::Silent, {}},
      {"in the head", Server::Playing, {"HTTP/1.1 200 OK\r\nContent-Le"}},
      {"after interim replies",
       Server::Playing,
       {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"}},
      {"in a body of known length",
       Server::Playing,
       {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhello world"}},
      {"in the body of a failed reply",
       Server::Playing,
       {"HTTP/1.1 500 Oops\r\nContent-Length: 100\r\n\r\nhello world"}},
      {"in a chunked body",
       Server::Playing,
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"}},
      {"in a body read until close", Server::Playing, {"HTTP/1.1 200 OK\r\n\r\nhello world"}},
      {"in a gzip body",
       Server::Playing,
       {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
        std::to_string(zipped.size()) + "\r\n\r\n" + zipped.substr(0, zipped.size() / 2)}},
      {"in the second exchange", Server::Playing, {ok, ""}, 0, true, "/policy/"},
      {"in a redirect's follow-up",
       Server::Playing,
       {"HTTP/1.1 307 X\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhello"},
       0,
       false,
       "/next"},
      {"waiting for the proxy's tunnel", Server::Playing, {""}, 0, false, "", true},
      {"in a body over TLS",
       Server::RedirectingToTls,
       {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhello world"},
       0,
       false,
       "/secure"},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    expectEndsAtTheLimit(c);
  }
}

TEST(ClientRunLimit, ASilentNameServerEndsTheExchangeAtTheLimit) {
  testsupport::FakeDns silent({}, true);
  ASSERT_FALSE(silent.address().empty());
  ClientOptions options = plain();
  options.environment = testsupport::fakeEnvironment({{"HTTP_PROXY", "proxy.corp:3128"}});
  options.nameServers = silent.address();
  options.runLimit = RunLimit{steady_clock::now() + 300ms, "HOV_MAX_TIME (0.3s)"};
  Client client(options);
  const std::string target = "http://192.0.2.10:8000/instance/";
  EXPECT_EQ(client.post(target, kForm, std::nullopt).error,
            "Post \"" + target + "\": no answer within HOV_MAX_TIME (0.3s)");
  EXPECT_GE(silent.questions(), 1);
}

TEST(ClientRunLimit, NoRetryStartsAfterTheLimit) {
  RefusingPort refusing;
  ASSERT_NE(refusing.port(), 0);
  FakeTime time;
  ClientOptions options = retrying(time, 60s);
  options.runLimit = RunLimit{steady_clock::now() + 20s, "HOV_MAX_TIME (20s)"};
  Client client(options);
  const PostResult result = client.post(url(refusing.port()), kForm, std::nullopt);
  ASSERT_FALSE(result.reply);
  EXPECT_NE(result.error.find("connection refused"), std::string::npos) << result.error;
  // 0.5 + 1 + 2 + 4 + 8 = 15.5 s; the next wait, 15 s, would end past the 20 s limit.
  EXPECT_EQ(time.waits, (std::vector<nanoseconds>{500ms, 1s, 2s, 4s, 8s}));
}

}  // namespace
}  // namespace http
