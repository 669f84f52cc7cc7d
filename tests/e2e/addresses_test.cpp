// Controllers at addresses other than loopback: IPv4, IPv4-mapped and IPv6. These run in a
// network namespace of their own, where those addresses sit on the loopback device.
#include <gtest/gtest.h>

#include "network_namespace.h"
#include "registration.h"

namespace e2e {
namespace {

using namespace testsupport;

const std::string kExampleForm = "copies=3&freq=0+2+%2A+%2A+%2A&hostname=web+01&tool=tar";

std::vector<std::string> exampleArgs(const std::string& controller) {
  return {"instance", "register", "-H", "web 01", "-C", controller, "-t", "tar", "-ccc", "-f",
          "0 2 * * *"};
}

TEST(Addresses, ControllerAddressFormsGiveTheirHostField) {
  HOV_ENTER_NETWORK_NAMESPACE();
  struct Case {
    std::string typed, listen, host;
  } cases[] = {
      {"192.0.2.10", "192.0.2.10", "192.0.2.10:8000"},
      {"::ffff:192.0.2.10", "192.0.2.10", "192.0.2.10:8000"},
      {"2001:db8::1", "2001:db8::1", "[2001:db8::1]:8000"},
      {"2001:DB8:0:0:0:0:0:1", "2001:db8::1", "[2001:db8::1]:8000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Outcome got = runAgainst(c.listen, {{reply(200, "OK", "i\n")}, {reply(200, "OK", "p\n")}},
                             exampleArgs(c.typed));
    EXPECT_EQ(got.run.status, 0) << got.run.err;
    EXPECT_EQ(got.run.out, "i\np\n");
    ASSERT_EQ(got.requests.size(), 2u);
    EXPECT_EQ(maskUserAgent(got.requests[0].bytes), instanceRequest(c.host, "web+01"));
    EXPECT_EQ(maskUserAgent(got.requests[1].bytes), policyRequest(c.host, kExampleForm));
  }
}

TEST(Addresses, RefusedIPv6ControllerIsDialledInBrackets) {
  HOV_ENTER_NETWORK_NAMESPACE();
  ProgramResult run = runHov(registerArgs("2001:db8::1"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(isFatalLogLine(run.err,
                             "Post \"http://2001:db8::1:8000/instance/?hostname=web1\": dial tcp "
                             "[2001:db8::1]:8000: connect: connection refused"));
}

}  // namespace
}  // namespace e2e
