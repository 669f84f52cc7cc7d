// The exact bytes of the instance and policy requests for the values given on the command line.
#include <gtest/gtest.h>

#include "registration.h"

namespace e2e {
namespace {

using namespace testsupport;

// How each value is escaped is the form encoder's unit table (src/commands/policy_form_test.cpp);
// here, that the flags as typed reach the two requests.
TEST(RequestBytes, FlagsReachTheRequests) {
  const std::string a = loopback(1);
  const std::string host = a + ":8000";
  struct Case {
    std::vector<std::string> flags;  // after "instance register"
    std::string escapedHostname;
    std::string form;
  } cases[] = {
      {{"-H", "web 01", "-C", a, "-t", "tar", "-ccc", "-f", "0 2 * * *"},
       "web+01",
       "copies=3&freq=0+2+%2A+%2A+%2A&hostname=web+01&tool=tar"},
      {{"--hostname=", "-C", a, "--tool=", "-c", "--freq="}, "", "copies=1&freq=&hostname=&tool="},
      {{"-H", "h", "-C", a, "-t", "t", "--copies=0", "-f", "x"},
       "h",
       "copies=0&freq=x&hostname=h&tool=t"},
      {{"-H", "h", "-C", a, "-t", "t", "--copies=-2", "-f", "x"},
       "h",
       "copies=-2&freq=x&hostname=h&tool=t"},
      // "--copies 3" counts once and leaves 3 as an ignored positional argument.
      {{"-H", "h", "-C", a, "-t", "t", "--copies", "3", "-f", "x"},
       "h",
       "copies=1&freq=x&hostname=h&tool=t"},
      {{"-H", "h", "-C", a, "-t", "t", "-c", "-f", "x", "extra", "words"},
       "h",
       "copies=1&freq=x&hostname=h&tool=t"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"instance", "register"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    Outcome got = runAgainst(a, {{reply(200, "OK", "i")}, {reply(200, "OK", "p")}}, args);
    SCOPED_TRACE(c.form);
    EXPECT_EQ(got.run.status, 0) << got.run.err;
    EXPECT_EQ(got.run.out, "ip");
    EXPECT_EQ(got.run.err, "");
    ASSERT_EQ(got.requests.size(), 2u);
    EXPECT_EQ(maskUserAgent(got.requests[0].bytes), instanceRequest(host, c.escapedHostname));
    EXPECT_EQ(maskUserAgent(got.requests[1].bytes), policyRequest(host, c.form));
  }
}

TEST(RequestBytes, TheWorkedExampleHasContentLength54) {
  const std::string a = loopback(2);
  Outcome got = runAgainst(
      a, {{reply(200, "OK", "")}, {reply(200, "OK", "")}},
      {"instance", "register", "-H", "web 01", "-C", a, "-t", "tar", "-ccc", "-f", "0 2 * * *"});
  ASSERT_EQ(got.requests.size(), 2u);
  EXPECT_EQ(headerValue(got.requests[1].bytes, "Content-Length"), "54");
  EXPECT_EQ(got.requests[1].body, "copies=3&freq=0+2+%2A+%2A+%2A&hostname=web+01&tool=tar");
  // The client identifies itself, the same way both times.
  std::string agent = headerValue(got.requests[0].bytes, "User-Agent");
  EXPECT_NE(agent, "");
  EXPECT_EQ(headerValue(got.requests[1].bytes, "User-Agent"), agent);
}

TEST(RequestBytes, HostIsTheAddressTextWhateverFormWasTyped) {
  const std::string a = loopback(3);
  for (const std::string& typed : {"::ffff:" + a, " " + a + " ", "::FFFF:" + a}) {
    Outcome got = runAgainst(
        a, {{reply(200, "OK", "")}, {reply(200, "OK", "")}},
        {"instance", "register", "-H", "web1", "-C", typed, "-t", "tar", "-c", "-f", "x"});
    SCOPED_TRACE(typed);
    EXPECT_EQ(got.run.status, 0) << got.run.err;
    ASSERT_EQ(got.requests.size(), 2u);
    EXPECT_EQ(maskUserAgent(got.requests[0].bytes), instanceRequest(a + ":8000", "web1"));
  }
}

}  // namespace
}  // namespace e2e
