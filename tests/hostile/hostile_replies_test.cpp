// Controllers that answer with something other than a proper reply: heads without end, bytes
// that are not HTTP, a protocol switch, a redirect to nowhere, resets before anything is read.
// Each run ends by the program's rules, within bounded time, without a signal, and without a
// request sent twice.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>

#include "gzip_data.h"
#include "registration.h"

namespace hostile {
namespace {

using namespace testsupport;

constexpr std::size_t kHeadLimit = 10 * 1024 * 1024;
// Far past the limit: a client that kept reading would make the controller send all of it.
constexpr std::size_t kSendCap = 64 * 1024 * 1024;

// After the instance request, sends `start` and then `piece` again and again until the client
// stops taking them, pausing between batches when `slowly`. `sent` tells how far it got.
Routine endlessHead(std::string start, std::string piece, bool slowly,
                    std::shared_ptr<std::atomic<std::size_t>> sent) {
  return [=](Peer& peer) {
    if (!peer.readRequest() || !peer.send(start)) return;
    std::string batch;
    while (batch.size() < 64 * 1024) batch += piece;
    std::size_t total = start.size();
    while (total < kSendCap && peer.send(batch)) {
      total += batch.size();
      if (slowly) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    *sent = total;
  };
}

TEST(HostileReplies, HeadsPastTheLimitFail) {
  const struct {
    const char* name;
    std::string start, piece;
    bool slowly;
  } cases[] = {
      {"header fields dripping in", "HTTP/1.1 200 OK\r\n",
       "X-Filler: " + std::string(100, 'f') + "\r\n", true},
      {"one endless header line", "HTTP/1.1 200 OK\r\nX-Endless: ", std::string(4096, 'e'), false},
      {"endless interim replies", "", "HTTP/1.1 100 Continue\r\n\r\n", false},
      {"interim replies with long heads", "",
       "HTTP/1.1 103 Early Hints\r\nLink: <" + std::string(8000, 'l') + ">\r\n\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto sent = std::make_shared<std::atomic<std::size_t>>(0);
    const std::string a = loopback(203);
    const Outcome got =
        runAgainst(a, endlessHead(c.start, c.piece, c.slowly, sent), registerArgs(a));
    EXPECT_EQ(got.run.status, 1);
    EXPECT_EQ(got.run.out, "");
    EXPECT_TRUE(isFatalLineStartingWith(got.run.err, "Post \"" + instanceUrl(a) + "\": "));
    EXPECT_EQ(countRequests(got.requests, "/policy/"), 0);
    EXPECT_GE(sent->load(), kHeadLimit) << "the client gave up before the limit";
    EXPECT_LT(sent->load(), kSendCap) << "the client went on reading past the limit";
  }
}

// After the instance request, sends `head` and then `piece` every few milliseconds until the
// client is gone or 20 seconds have passed.
Routine drip(std::string head, std::string piece) {
  return [=](Peer& peer) {
    if (!peer.readRequest() || !peer.send(head)) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until && peer.send(piece))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
}

// Bodies that would fill the machine's memory fail their exchange, whatever their framing and
// compression; nothing of them reaches standard output. A body that never ends fails its
// exchange at the run limit.
TEST(HostileReplies, BodiesPastTheLimitFail) {
  const std::string big(20 * 1024 * 1024, 'b');
  const std::string bomb = gzipped(std::string(64 * 1024 * 1024, '\0'));
  const std::string a = loopback(215);
  const struct {
    const char* name;
    Routine routine;
    std::map<std::string, std::string> environment;
    std::string message;  // of the fatal line
  } cases[] = {
      {"a compression bomb",
       play({{"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
              std::to_string(bomb.size()) + "\r\n\r\n" + bomb}}),
       {},
       "Post \"" + instanceUrl(a) + "\": reply body exceeds 16 MiB"},
      {"a large error page read until close",
       play({{"HTTP/1.1 500 Oops\r\n\r\n" + big, true}}),
       {},
       "Post \"" + instanceUrl(a) + "\": reply body exceeds 16 MiB"},
      {"an endless chunked body",
       drip("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "1\r\nx\r\n"),
       {{"HOV_MAX_TIME", "1"}},
       "Post \"" + instanceUrl(a) + "\": no answer within HOV_MAX_TIME (1s)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome got = runAgainst(a, c.routine, registerArgs(a), c.environment);
    EXPECT_EQ(got.run.status, 1);
    EXPECT_EQ(got.run.out, "");
    EXPECT_TRUE(isFatalLogLine(got.run.err, c.message));
    EXPECT_EQ(countRequests(got.requests, "/policy/"), 0);
  }
}

// A head just under the limit, interim replies included, is still a reply.
TEST(HostileReplies, HeadJustUnderTheLimitIsRead) {
  const std::vector<std::string> fields(4500, "X-Pad: " + std::string(1000, 'p'));  // 4.5 MB
  std::string interim = "HTTP/1.1 100 Continue\r\n";  // as much again in an interim head
  for (const std::string& field : fields) interim += field + "\r\n";
  interim += "\r\n";
  const std::string a = loopback(204);
  const Outcome got = runAgainst(
      a,
      [&](Peer& peer) {
        while (const std::optional<Request> request = peer.readRequest()) {
          const std::string body = pathOf(*request) + " ok\n";
          if (!peer.send(interim + reply(200, "OK", body, fields))) return;
        }
      },
      registerArgs(a));
  EXPECT_EQ(got.run.status, 0) << got.run.err;
  EXPECT_EQ(got.run.out, "/instance/ ok\n/policy/ ok\n");
}

// One header field longer than 64 KiB, well within the limit, is read like any other: the
// registration goes through.
TEST(HostileReplies, LongHeaderFieldIsRead) {
  const std::string field = "X-Long: " + std::string(200 * 1024, 'l');
  const std::string a = loopback(214);
  const Outcome got = runAgainst(
      a,
      [&](Peer& peer) {
        while (const std::optional<Request> request = peer.readRequest())
          if (!peer.send(reply(200, "OK", pathOf(*request) + " ok\n", {field}))) return;
      },
      registerArgs(a));
  EXPECT_EQ(got.run.status, 0) << got.run.err;
  EXPECT_EQ(got.run.out, "/instance/ ok\n/policy/ ok\n");
  EXPECT_EQ(got.run.err, "");
  EXPECT_EQ(got.requests.size(), 2u);
}

// Bytes that are not an HTTP reply, or no reply at all, fail the exchange at once, whether the
// controller then closes the connection or keeps it open; the request is not sent again.
TEST(HostileReplies, GarbageInsteadOfHttpFails) {
  enum class Then { KeepsOpen, Closes };
  const struct {
    const char* name;
    std::string bytes;
    Then then;
    std::string cause;
  } cases[] = {
      {"another protocol's greeting", "SSH-2.0-OpenSSH_9.2p1\r\n", Then::KeepsOpen,
       "malformed HTTP response"},
      {"a TLS record", std::string("\x16\x03\x01\x00\x2a\x02\x00\x00\x26\x03\x03", 11),
       Then::KeepsOpen, "malformed HTTP response"},
      {"binary frame", std::string("\x00\x00\x12\x04\x00\x00\x00\x00\x00", 9), Then::KeepsOpen,
       "malformed HTTP response"},
      {"status code not a number", "HTTP/1.1 2x0 OK\r\n\r\n", Then::KeepsOpen,
       "malformed HTTP response"},
      {"header line without colon", "HTTP/1.1 200 OK\r\nno colon here\r\n\r\n", Then::KeepsOpen,
       "malformed HTTP response"},
      {"two lengths that disagree",
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc", Then::KeepsOpen,
       "malformed HTTP response"},
      {"a line that is not HTTP, then closed", "garbage\r\n\r\n", Then::Closes,
       "malformed HTTP response"},
      {"an unknown protocol version, then closed", "HTTP/9 nonsense\r\n\r\n", Then::Closes,
       "malformed HTTP response"},
      {"closed without a reply", "", Then::Closes, "unexpected EOF"},
  };
  const std::string a = loopback(205);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome got = runAgainst(
        a,
        [&](Peer& peer) {
          if (!peer.readRequest()) return;
          if (c.then == Then::Closes) {
            peer.sendThenClose(c.bytes);
            return;
          }
          if (peer.send(c.bytes)) peer.awaitClientClose();
        },
        registerArgs(a));
    EXPECT_EQ(got.run.status, 1);
    EXPECT_EQ(got.run.out, "");
    EXPECT_TRUE(isFatalLogLine(got.run.err, "Post \"" + instanceUrl(a) + "\": " + c.cause));
    EXPECT_EQ(countRequests(got.requests, "/instance/"), 1);
    EXPECT_EQ(countRequests(got.requests, "/policy/"), 0);
  }
}

// A 101 reply is the reply of the exchange: it has no body, so nothing is written and the
// run goes on; its connection now speaks another protocol, so the policy request takes a new
// one, although the controller keeps the first open.
TEST(HostileReplies, SwitchingProtocolsIsAReplyWithoutBody) {
  const std::string a = loopback(206);
  const Outcome got = runAgainst(
      a,
      [](Peer& peer) {
        if (peer.index() > 0) return answerEveryRequest(peer);
        if (!peer.readRequest()) return;
        peer.send(
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n"
            "\x81\x05hello");
        peer.awaitClientClose();
      },
      registerArgs(a));
  EXPECT_EQ(got.run.status, 0) << got.run.err;
  EXPECT_EQ(got.run.out, "/policy/ ok\n");
  EXPECT_EQ(got.run.err, "");
  EXPECT_EQ(countRequests(got.requests, "/instance/"), 1);
  ASSERT_EQ(countRequests(got.requests, "/policy/"), 1);
  EXPECT_EQ(got.requests.back().connection, 1);
}

// The fatal line names the URL the redirect led to; user info in it is shown as "***", as the
// trace shows it (the Location field at HOV_DEBUG=2 included), the rest as it was given.
TEST(HostileReplies, RedirectToAPortWhereNothingListens) {
  const std::string a = loopback(207);
  const struct {
    std::string location, shown;
    std::map<std::string, std::string> env;
  } cases[] = {
      {"http://" + a + ":8001/elsewhere", "http://" + a + ":8001/elsewhere", {}},
      {"http://hov-user:s3cr3t-Pa55@" + a + ":8001/elsewhere?tok=abc",
       "http://***@" + a + ":8001/elsewhere?tok=abc",
       {}},
      {"http://hov-user:s3cr3t-Pa55@" + a + ":8001/elsewhere?tok=abc",
       "http://***@" + a + ":8001/elsewhere?tok=abc",
       {{"HOV_DEBUG", "2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location + (c.env.empty() ? "" : ", traced"));
    const Outcome got = runAgainst(
        a,
        [&](Peer& peer) {
          if (peer.readRequest()) peer.send(reply(302, "Found", "", {"Location: " + c.location}));
          peer.awaitClientClose();
        },
        registerArgs(a), c.env);
    EXPECT_EQ(got.run.status, 1);
    EXPECT_EQ(got.run.out, "");
    const std::string fatal =
        "Post \"" + c.shown + "\": dial tcp " + a + ":8001: connect: connection refused";
    if (c.env.empty()) {
      EXPECT_TRUE(isFatalLogLine(got.run.err, fatal)) << got.run.err;
    } else {
      EXPECT_NE(got.run.err.find("hov: < Location: " + c.shown + "\n"), std::string::npos)
          << got.run.err;
      EXPECT_NE(got.run.err.find(" " + fatal + "\n"), std::string::npos) << got.run.err;
    }
    EXPECT_EQ(got.run.err.find("s3cr3t"), std::string::npos) << got.run.err;
    EXPECT_EQ(got.requests.size(), 1u);
  }
}

// A reset before the request was read fails the exchange, whether it comes as the connection
// opens or while the request is on its way (a long one: the escaped host name alone is 240 KB);
// the request, which the controller never read, is not sent again behind the user's back.
TEST(HostileReplies, ResetBeforeTheRequestIsRead) {
  std::string longName;
  for (int i = 0; i < 40000; ++i) longName += "\xC3\xA9";  // é, escaped as %C3%A9
  std::string escaped;
  for (int i = 0; i < 40000; ++i) escaped += "%C3%A9";
  const std::string a = loopback(208);
  std::vector<std::string> args = registerArgs(a);
  args[3] = longName;
  const struct {
    const char* name;
    Routine routine;
  } cases[] = {
      {"as the connection opens", [](Peer& peer) { peer.reset(); }},
      {"while the request arrives",
       [](Peer& peer) {
         peer.awaitBytes();
         peer.reset();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome got = runAgainst(a, c.routine, args);
    EXPECT_EQ(got.run.status, 1);
    EXPECT_EQ(got.run.out, "");
    EXPECT_TRUE(isFatalLineStartingWith(
        got.run.err, "Post \"http://" + a + ":8000/instance/?hostname=" + escaped + "\": "));
    EXPECT_EQ(got.connections, 1);
  }
}

// The controller resets the kept-alive connection after the instance reply. The policy
// request may find out before or after writing into it; either way it reaches the controller
// at most once, the instance reply stays written, and no signal ends the run.
TEST(HostileReplies, KeptConnectionResetBeforeThePolicyRequest) {
  const std::string longName(100 * 1024, 'k');
  const std::string a = loopback(209);
  std::vector<std::string> args = registerArgs(a);
  args[3] = longName;
  const Outcome got = runAgainst(
      a,
      [](Peer& peer) {
        if (peer.index() > 0) return answerEveryRequest(peer);
        if (peer.readRequest() && peer.send(reply(200, "OK", "/instance/ ok\n"))) peer.reset();
      },
      args);
  EXPECT_EQ(countRequests(got.requests, "/instance/"), 1);
  EXPECT_LE(countRequests(got.requests, "/policy/"), 1);
  ASSERT_EQ(got.run.out.substr(0, 14), "/instance/ ok\n");
  if (got.run.status == 0) {
    EXPECT_EQ(got.run.out, "/instance/ ok\n/policy/ ok\n");
    EXPECT_EQ(countRequests(got.requests, "/policy/"), 1);
  } else {
    EXPECT_EQ(got.run.status, 1);
    EXPECT_TRUE(isFatalLineStartingWith(got.run.err, "Post \"" + policyUrl(a) + "\": "));
  }
}

}  // namespace
}  // namespace hostile
