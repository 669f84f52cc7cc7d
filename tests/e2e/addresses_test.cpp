// Controllers at addresses other than loopback: IPv4, IPv4-mapped and IPv6. These run in a
// network namespace of their own, where those addresses sit on the loopback device.
#include <gtest/gtest.h>

#include "dead_ports.h"
#include "network_namespace.h"
#include "registration.h"

namespace e2e {
namespace {

using namespace testsupport;

const std::string kExampleForm = "copies=3&freq=0+2+%2A+%2A+%2A&hostname=web+01&tool=tar";

std::vector<std::string> exampleArgs(const std::string& controller) {
  return {"instance", "register", "-H",   "web 01", "-C",       controller,
          "-t",       "tar",      "-ccc", "-f",     "0 2 * * *"};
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

// A name with two addresses whose first does not answer: the second is tried beside it a moment
// later and carries the exchange. localhost is such a name (127.0.0.1, then ::1, without a
// lookup); the IPv4 port here is a listener whose queue is full, so its SYNs are dropped.
TEST(Addresses, ANameWhoseFirstAddressIsSilentIsReachedAtTheNext) {
  SilentListener silent("127.0.0.1");
  ASSERT_TRUE(silent.fillQueue());
  const std::string port = std::to_string(silent.port());
  FakeController answering("::1", silent.port(), {{reply(200, "OK", "local|")}});
  if (!answering.error().empty()) {
    HOV_SKIP("no [::1]:" + port + " listener here: " + answering.error());
  }
  const std::string a = loopback(71);
  const std::string next = "http://localhost:" + port + "/instance/";
  // HOV_MAX_TIME fails a run that waits for the silent address until the 30 seconds allowed to
  // connect have passed.
  Outcome got =
      runAgainst(a, {{reply(307, "Moved", "", {"Location: " + next})}, {reply(200, "OK", "p")}},
                 registerArgs(a), {{"HOV_DEBUG", "1"}, {"HOV_MAX_TIME", "10"}});
  EXPECT_EQ(got.run.status, 0) << got.run.err;
  EXPECT_EQ(got.run.out, "local|p");
  EXPECT_EQ(answering.finish().size(), 1u);
  EXPECT_NE(got.run.err.find("hov: trying 127.0.0.1:" + port + " (address 1 of 2)\n"),
            std::string::npos)
      << got.run.err;
  EXPECT_NE(got.run.err.find("hov: [::1]:" + port + " (address 2 of 2) won after "),
            std::string::npos)
      << got.run.err;
}

}  // namespace
}  // namespace e2e
