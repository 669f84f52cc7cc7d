// The wiring of how replies are framed and decoded and how the two exchanges share a
// connection: one run through every part of it. Each part's cases are the client's unit tables:
// src/http/exchange/reply_reader_test.cpp for framing, interim replies and gzip,
// src/http/client_test.cpp for connection reuse and when a new connection is opened.
#include <gtest/gtest.h>

#include <cstdio>

#include "gzip_data.h"
#include "registration.h"

namespace e2e {
namespace {

using namespace testsupport;

std::string oneChunk(const std::string& data) {
  char size[16];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n0\r\n\r\n";
}

// Interim replies before each final one; the instance body gzipped and chunked, the policy's
// failure body gzipped: decoded on standard output and in the fatal line alike, and the policy
// request sent on the connection the instance reply left open.
TEST(Transport, InterimRepliesGzipAndChunksOnOneConnection) {
  const std::string a = loopback(20);
  const std::string bad = gzipped("bad host");
  Outcome got = runAgainst(
      a,
      {{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n"
        "HTTP/1.1 200 OK\r\nContent-Encoding: GZip\r\nTransfer-Encoding: chunked\r\n\r\n" +
        oneChunk(gzipped("instance registered\n"))},
       {"HTTP/1.1 102 Processing\r\n\r\n" +
        reply(400, "Bad Request", bad, {"Content-Encoding: gzip"})}},
      registerArgs(a));
  EXPECT_EQ(got.run.status, 1);
  EXPECT_EQ(got.run.out, "instance registered\n");
  EXPECT_TRUE(
      isFatalLogLine(got.run.err, "Response failed with status code: 400 and\nbody: bad host\n"))
      << got.run.err;
  ASSERT_EQ(got.requests.size(), 2u);
  EXPECT_EQ(got.requests[0].connection, 0);
  EXPECT_EQ(got.requests[1].connection, 0);
  EXPECT_EQ(got.requests[1].target, "/policy/");
}

}  // namespace
}  // namespace e2e
