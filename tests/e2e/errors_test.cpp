// Exchanges that fail before any reply: the cause in the log line and the exit status. Replies
// that are not HTTP and bodies cut short are the hostile suite's tables (tests/hostile).
#include <gtest/gtest.h>

#include "registration.h"

namespace e2e {
namespace {

using namespace testsupport;

TEST(Errors, NothingListeningOnTheController) {
  const std::string a = loopback(40);  // no test listens on this address
  ProgramResult run = runHov(registerArgs(a));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(isFatalLogLine(run.err, "Post \"" + instanceUrl(a) + "\": dial tcp " + a +
                                          ":8000: connect: connection refused"));
}

// The cause's wording is the client's own (its unit tables, src/http/client_test.cpp).
TEST(Errors, EmptyControllerValueNamesNoHost) {
  ProgramResult run =
      runHov({"instance", "register", "-H", "web1", "--controller=", "-t", "tar", "-c", "-f", "x"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(
      isFatalLineStartingWith(run.err, "Post \"http://<nil>:8000/instance/?hostname=web1\": "));
}

}  // namespace
}  // namespace e2e
