/*
 * Runs lookUpName against a fake name server, passed in by address, and checks the addresses,
 * cause and timedOut that come back. Three endings are told apart: the server's own answer or
 * failure, the resolver giving up by itself, and the deadline passing, which alone sets timedOut.
 * Where the deadline should play no part it lies 20 seconds ahead; the tests of the deadline
 * itself use 300 milliseconds or the present moment.
 */
#include "http/connect/resolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "address_texts.h"
#include "fake_dns.h"
#include "scoped_variable.h"

namespace http {
namespace {

using Clock = std::chrono::steady_clock;
using testsupport::FakeDns;
const auto texts = testsupport::addressTexts;
using testsupport::ScopedVariable;

TEST(LookUpName, AnswersAndFailuresOfTheNameServer) {
  // Each entry holds a name, its IPv4 list, its IPv6 list and, for broken.test, a flag that makes
  // the server report a failure.
  FakeDns dns({{"both.test", {{"192.0.2.11"}, {"2001:db8::11"}}},
               {"four.test", {{"192.0.2.12", "192.0.2.13"}, {}}},
               {"six.test", {{}, {"2001:db8::14"}}},
               {"none.test", {}},
               {"broken.test", {{}, {}, true}}});
  ASSERT_FALSE(dns.address().empty());
  // Upper case and a trailing dot must not change the answer, and IPv4 addresses come before IPv6
  // ones. A name without addresses (none.test) and one the server was never given (nowhere.test)
  // end with the same cause.
  const struct {
    std::string name;
    std::vector<std::string> addresses;
    std::string cause;
  } cases[] = {
      {"both.test", {"192.0.2.11", "2001:db8::11"}, ""},
      {"BOTH.test.", {"192.0.2.11", "2001:db8::11"}, ""},
      {"four.test", {"192.0.2.12", "192.0.2.13"}, ""},
      {"six.test", {"2001:db8::14"}, ""},
      {"none.test", {}, "lookup none.test: no such host"},
      {"nowhere.test", {}, "lookup nowhere.test: no such host"},
      {"broken.test", {}, "lookup broken.test: temporary failure in name resolution"},
  };
  for (const auto& c : cases) {
    const NameLookup found =
        lookUpName(c.name, Clock::now() + std::chrono::seconds(20), {dns.address()});
    EXPECT_EQ(texts(found.addresses), c.addresses) << c.name;
    EXPECT_EQ(found.cause, c.cause) << c.name;
    EXPECT_FALSE(found.timedOut) << c.name;
  }
}

// The name server's own timeouts (five seconds, twice or more) are no limit for the run: the
// lookup ends at the deadline it was given.
TEST(LookUpName, EndsAtTheDeadlineWhenNoNameServerAnswers) {
  // The second argument makes the server take questions without answering them.
  FakeDns silent({}, true);
  ASSERT_FALSE(silent.address().empty());
  const auto started = Clock::now();
  const NameLookup found =
      lookUpName("proxy.corp", started + std::chrono::milliseconds(300), {silent.address()});
  const auto took = Clock::now() - started;
  EXPECT_TRUE(found.timedOut);
  EXPECT_EQ(found.cause, "lookup proxy.corp: i/o timeout");
  EXPECT_TRUE(found.addresses.empty());
  // Shows that the time was spent waiting for the server, not that the lookup ended before it
  // asked.
  EXPECT_GE(silent.questions(), 1);
  // Below the five seconds of one server timeout, yet far enough above 300 milliseconds to allow
  // for a slow machine.
  EXPECT_LT(took, std::chrono::seconds(4));
}

// Before the deadline, the resolver's own timeout, from the options of its resolv.conf.
TEST(LookUpName, GivesUpAfterTheTimeoutOfResolvConf) {
  FakeDns silent({}, true);
  ASSERT_FALSE(silent.address().empty());
  const std::string path = ::testing::TempDir() + "resolver_test_resolv.conf";
  // One try of one second ends the lookup long before the 20 seconds are up, so timedOut must stay
  // false.
  std::ofstream(path) << "nameserver 192.0.2.53\noptions timeout:1 attempts:1\n";
  const NameLookup found =
      lookUpName("proxy.corp", Clock::now() + std::chrono::seconds(20), {silent.address(), path});
  std::remove(path.c_str());
  EXPECT_FALSE(found.timedOut);
  EXPECT_EQ(found.cause, "lookup proxy.corp: no answer from the name servers");
}

// The variables of the C library's resolver count as they do for it (c-ares reads HOSTALIASES
// and LOCALDOMAIN; the timeout and attempts of RES_OPTIONS are the lookup's own).
TEST(LookUpName, HonoursTheResolverVariablesOfTheEnvironment) {
  FakeDns dns({{"both.test", {{"192.0.2.11"}, {"2001:db8::11"}}}});
  FakeDns silent({}, true);
  ASSERT_FALSE(dns.address().empty());
  ASSERT_FALSE(silent.address().empty());
  const std::string conf = ::testing::TempDir() + "resolver_test_empty.conf";
  const std::string aliases = ::testing::TempDir() + "resolver_test_aliases";
  // With an empty file no search domain or option comes from the configuration, so a changed
  // result is due to the variable.
  std::ofstream(conf) << "";
  std::ofstream(aliases) << "ctl both.test\n";
  // A function, so that each lookup counts its 20 seconds from its own start.
  const auto soon = [] { return Clock::now() + std::chrono::seconds(20); };
  const std::vector<std::string> both = {"192.0.2.11", "2001:db8::11"};
  EXPECT_EQ(lookUpName("ctl", soon(), {dns.address(), conf}).cause, "lookup ctl: no such host");
  {
    ScopedVariable set("HOSTALIASES", aliases);
    EXPECT_EQ(texts(lookUpName("ctl", soon(), {dns.address(), conf}).addresses), both);
  }
  EXPECT_EQ(lookUpName("both", soon(), {dns.address(), conf}).cause, "lookup both: no such host");
  {
    // The server knows nothing under other.example, so the search has to go on to the second
    // domain to find both.test.
    ScopedVariable set("LOCALDOMAIN", "other.example test");
    EXPECT_EQ(texts(lookUpName("both", soon(), {dns.address(), conf}).addresses), both);
  }
  {
    // Without it the name servers would be given five seconds, twice, and the deadline end it.
    ScopedVariable set("RES_OPTIONS", "timeout:1 attempts:1");
    const NameLookup found =
        lookUpName("proxy.corp", Clock::now() + std::chrono::seconds(4), {silent.address(), conf});
    EXPECT_FALSE(found.timedOut);
    EXPECT_EQ(found.cause, "lookup proxy.corp: no answer from the name servers");
  }
  std::remove(conf.c_str());
  std::remove(aliases.c_str());
}

TEST(LookUpName, ADeadlineAlreadyPastEndsTheLookupAtOnce) {
  FakeDns dns({{"both.test", {{"192.0.2.11"}, {}}}});
  // The server could answer this name; only the deadline, reached by the time the lookup checks
  // it, can cause the failure.
  const NameLookup found = lookUpName("both.test", Clock::now(), {dns.address()});
  EXPECT_TRUE(found.timedOut);
  EXPECT_EQ(found.cause, "lookup both.test: i/o timeout");
}

}  // namespace
}  // namespace http
