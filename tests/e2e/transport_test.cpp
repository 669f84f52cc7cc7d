// How replies are framed and decoded, and how the two exchanges share a connection.
#include <gtest/gtest.h>

#include "gzip_data.h"
#include "registration.h"

namespace e2e {
namespace {

using namespace testsupport;

TEST(Transport, GzipBodiesAreDecodedWhateverTheLetterCase) {
  const std::string a = loopback(20);
  for (const char* coding : {"gzip", "GZIP", "GZip"}) {
    SCOPED_TRACE(coding);
    Outcome got = runAgainst(
        a,
        {{reply(200, "OK", gzipped("instance registered\n"), {std::string("Content-Encoding: ") + coding})},
         {reply(200, "OK", "policy\n")}},
        registerArgs(a));
    EXPECT_EQ(got.run.status, 0) << got.run.err;
    EXPECT_EQ(got.run.out, "instance registered\npolicy\n");
  }
}

TEST(Transport, GzipFailureBodyIsDecodedInTheLogLine) {
  const std::string a = loopback(21);
  Outcome got =
      runAgainst(a, {{reply(400, "Bad Request", gzipped("bad host"), {"Content-Encoding: gzip"})}},
                 registerArgs(a));
  EXPECT_EQ(got.run.status, 1);
  EXPECT_TRUE(isFatalLogLine(got.run.err, "Response failed with status code: 400 and\nbody: bad host\n"));
}

TEST(Transport, InterimRepliesAreSkipped) {
  const std::string a = loopback(22);
  Outcome got = runAgainst(
      a,
      {{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n" +
        reply(200, "OK", "i")},
       {"HTTP/1.1 102 Processing\r\n\r\n" + reply(200, "OK", "p")}},
      registerArgs(a));
  EXPECT_EQ(got.run.status, 0) << got.run.err;
  EXPECT_EQ(got.run.out, "ip");
}

// Each case: the instance reply, how the controller leaves the connection, and on which
// connection the policy request must arrive.
TEST(Transport, FramingAndConnectionReuse) {
  const std::string a = loopback(23);
  struct Case {
    std::string name;
    Step instanceReply;
    std::string out;
    int policyConnection;
  } cases[] = {
      {"content-length, kept alive", {reply(200, "OK", "sized\n")}, "sized\n", 0},
      {"chunked, kept alive",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nchun\r\n3\r\nked\r\n0\r\n\r\n"},
       "chunked", 0},
      {"read until close", {"HTTP/1.1 200 OK\r\n\r\nuntil close", true}, "until close", 1},
      {"connection: close", {reply(200, "OK", "bye", {"Connection: close"}), true}, "bye", 1},
      // The controller drops the idle connection without saying so: the policy request must
      // still get through, on a new connection.
      {"closed while idle", {reply(200, "OK", "quiet"), true}, "quiet", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome got = runAgainst(a, {c.instanceReply, {reply(200, "OK", "|p")}}, registerArgs(a));
    EXPECT_EQ(got.run.status, 0) << got.run.err;
    EXPECT_EQ(got.run.out, c.out + "|p");
    ASSERT_EQ(got.requests.size(), 2u);
    EXPECT_EQ(got.requests[0].connection, 0);
    EXPECT_EQ(got.requests[1].connection, c.policyConnection);
    EXPECT_EQ(got.requests[1].target, "/policy/");
  }
}

}  // namespace
}  // namespace e2e
