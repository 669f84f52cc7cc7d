// What the program prints and how it ends for each kind of reply from the controller.
#include <gtest/gtest.h>

#include "registration.h"

namespace e2e {
namespace {

using namespace testsupport;

struct ReplyCase {
  std::string name;
  std::vector<Step> script;
  std::string out;
  std::string failure;  // message of the fatal log line; empty for success
  std::size_t requests;
};

TEST(Replies, StatusDecidesSuccessAndBodiesAreWrittenUnchanged) {
  const std::string a = loopback(10);
  const ReplyCase cases[] = {
      {"two bodies",
       {{reply(200, "OK", "one\n")}, {reply(201, "Created", "two\n")}},
       "one\ntwo\n",
       "",
       2},
      {"bodies run together",
       {{reply(200, "OK", "one")}, {reply(200, "OK", "two")}},
       "onetwo",
       "",
       2},
      {"binary body",
       {{reply(200, "OK", std::string("\0\xff\r\n", 4))}, {reply(200, "OK", "")}},
       std::string("\0\xff\r\n", 4),
       "",
       2},
      {"204 without body",
       {{"HTTP/1.1 204 No Content\r\n\r\n"}, {reply(200, "OK", "p")}},
       "p",
       "",
       2},
      {"299 succeeds", {{reply(299, "Odd", "i")}, {reply(299, "Odd", "p")}}, "ip", "", 2},
      {"300 fails and is not followed",
       {{reply(300, "Multiple Choices", "pick", {"Location: /instance/b"})}},
       "",
       "Response failed with status code: 300 and\nbody: pick\n",
       1},
      {"304 has no body",
       {{"HTTP/1.1 304 Not Modified\r\n\r\n"}},
       "",
       "Response failed with status code: 304 and\nbody: \n",
       1},
      {"404 body without line feed",
       {{reply(404, "Not Found", "Not found")}},
       "",
       "Response failed with status code: 404 and\nbody: Not found\n",
       1},
      {"500 body ending in a line feed",
       {{reply(500, "Internal Server Error", "oops\n")}},
       "",
       "Response failed with status code: 500 and\nbody: oops\n\n",
       1},
      {"redirect without Location is a failed reply",
       {{reply(302, "Found", "x")}},
       "",
       "Response failed with status code: 302 and\nbody: x\n",
       1},
      {"what a terminal acts on is escaped in a failed body",
       {{reply(500, "Internal Server Error",
               "ok\rFAKE SUCCESS\b\b\a \x1b[2J\x1b]0;t\a \xc2\x9b \xe2\x80\xae\xef\xbb\xbf \xff "
               "\\ \xc3\xa9\tx\n")}},
       "",
       "Response failed with status code: 500 and\nbody: ok\\rFAKE SUCCESS\\b\\b\\a "
       "\\x1b[2J\\x1b]0;t\\a \\u009b \\u202e\\ufeff \\xff \\ \xc3\xa9\tx\n\n",
       1},
      {"line and paragraph separators are escaped in a failed body",
       {{reply(502, "Bad Gateway",
               "down\xe2\x80\xa8"
               "2026/12/17 00:00:00 registered\xe2\x80\xa9ok\n")}},
       "",
       "Response failed with status code: 502 and\nbody: down\\u2028"
       "2026/12/17 00:00:00 registered\\u2029ok\n\n",
       1},
      {"standard output gets bodies as received, the fatal line escapes them",
       {{reply(200, "OK", "\x1b[1mok\r\n")},
        {reply(500, "Internal Server Error", "\x1b[1mno\r\n")}},
       "\x1b[1mok\r\n",
       "Response failed with status code: 500 and\nbody: \\x1b[1mno\\r\n\n",
       2},
      {"a failed body of 64 KiB is shown whole",
       {{reply(500, "Internal Server Error", std::string(64 * 1024, 'x'))}},
       "",
       "Response failed with status code: 500 and\nbody: " + std::string(64 * 1024, 'x') + "\n",
       1},
      {"of a longer one the first 64 KiB, and how many bytes were left out",
       {{reply(500, "Internal Server Error", std::string(64 * 1024, 'x') + "\x1b[2Jtail")}},
       "",
       "Response failed with status code: 500 and\nbody: " + std::string(64 * 1024, 'x') +
           "\xe2\x80\xa6 (8 more bytes)\n",
       1},
      {"the cut never splits a character",
       {{reply(502, "Bad Gateway", std::string(64 * 1024 - 1, 'x') + "\xc3\xa9")}},
       "",
       "Response failed with status code: 502 and\nbody: " + std::string(64 * 1024 - 1, 'x') +
           "\xe2\x80\xa6 (2 more bytes)\n",
       1},
      {"failed policy keeps the instance reply",
       {{reply(200, "OK", "registered\n")}, {reply(503, "Unavailable", "busy")}},
       "registered\n",
       "Response failed with status code: 503 and\nbody: busy\n",
       2},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome got = runAgainst(a, c.script, registerArgs(a));
    EXPECT_EQ(got.run.out, c.out);
    EXPECT_EQ(got.requests.size(), c.requests);
    if (c.failure.empty()) {
      EXPECT_EQ(got.run.status, 0);
      EXPECT_EQ(got.run.err, "");
    } else {
      EXPECT_EQ(got.run.status, 1);
      EXPECT_TRUE(isFatalLogLine(got.run.err, c.failure));
    }
  }
}

}  // namespace
}  // namespace e2e
