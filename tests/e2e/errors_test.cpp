// Exchanges that fail before any reply: the cause in the log line and the exit status.
#include <gtest/gtest.h>

#include <algorithm>

#include "registration.h"

namespace e2e {
namespace {

// The log line is the time stamp, `Post "<url>": ` and a cause whose wording is the client's.
void expectFailureWithPrefix(const ProgramResult& run, const std::string& prefix) {
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  ASSERT_GT(run.err.size(), 20 + prefix.size()) << run.err;
  EXPECT_TRUE(isFatalLogLine(run.err, run.err.substr(20))) << run.err;
  EXPECT_EQ(run.err.substr(20, prefix.size()), prefix) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST(Errors, NothingListeningOnTheController) {
  const std::string a = loopback(40);  // no test listens on this address
  ProgramResult run = runHov(registerArgs(a));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(isFatalLogLine(run.err, "Post \"http://" + a + ":8000/instance/?hostname=web1\": dial tcp " +
                                          a + ":8000: connect: connection refused"));
}

TEST(Errors, EmptyControllerValueNamesNoHost) {
  ProgramResult run = runHov({"instance", "register", "-H", "web1", "--controller=", "-t", "tar",
                            "-c", "-f", "x"});
  expectFailureWithPrefix(run, "Post \"http://<nil>:8000/instance/?hostname=web1\": ");
}

TEST(Errors, ControllerClosesOrAnswersGarbage) {
  const std::string a = loopback(41);
  struct Case {
    std::string name;
    std::vector<Step> script;
  } cases[] = {
      {"closed without a reply", {}},
      {"not HTTP", {{"garbage\r\n\r\n", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome got = runAgainst(a, c.script, registerArgs(a));
    expectFailureWithPrefix(got.run, "Post \"http://" + a + ":8000/instance/?hostname=web1\": ");
    EXPECT_GE(got.requests.size(), 1u);
    for (const Request& request : got.requests) EXPECT_EQ(request.target, "/instance/?hostname=web1");
  }
}

// A body cut short by the controller is the body as far as it came; here the policy exchange
// then finds the controller closing on it, and fails after the instance reply was printed.
TEST(Errors, CutOffBodyIsPrintedAsFarAsItCame) {
  const std::string a = loopback(42);
  Outcome got =
      runAgainst(a, {{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", true}}, registerArgs(a));
  EXPECT_EQ(got.run.out, "short");
  EXPECT_EQ(got.run.status, 1);
  const std::string prefix = "Post \"http://" + a + ":8000/policy/\": ";
  ASSERT_GT(got.run.err.size(), 20 + prefix.size()) << got.run.err;
  EXPECT_EQ(got.run.err.substr(20, prefix.size()), prefix) << got.run.err;
}

}  // namespace
}  // namespace e2e
