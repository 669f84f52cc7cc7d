// A connection that cannot be opened is reported with the operation "connectex" and the system's
// own message for the Winsock error. Wine's messages are not word for word those of Windows, so
// the message is checked for its shape: one line of text, no line break of its own.
#include <gtest/gtest.h>

#include "network_namespace.h"
#include "registration.h"
#include "wine.h"

namespace {

// The run failed with `prefix` followed by a system message, alone on the log line.
void expectConnectexFailure(const testsupport::ProgramResult& run, const std::string& prefix) {
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  ASSERT_GT(run.err.size(), 20 + prefix.size()) << run.err;
  EXPECT_TRUE(e2e::isFatalLogLine(run.err, run.err.substr(20))) << run.err;
  EXPECT_EQ(run.err.substr(20, prefix.size()), prefix) << run.err;
  const std::string message = run.err.substr(20 + prefix.size());
  EXPECT_GT(message.size(), 1u) << run.err;  // more than the line feed
  EXPECT_EQ(message.find_first_of("\r\n"), message.size() - 1) << run.err;
  std::cout << "system message: " << message;
}

TEST(DialErrors, RefusedConnectionCarriesTheSystemMessage) {
  HOV_REQUIRE_WINE();
  const std::string a = "127.0.81.40";  // nothing listens there
  expectConnectexFailure(e2e::runHov(e2e::registerArgs(a)),
                         "Post \"http://" + a + ":8000/instance/?hostname=web1\": dial tcp " + a +
                             ":8000: connectex: ");
}

TEST(DialErrors, RefusedProxyIsAProxyconnectFailure) {
  HOV_REQUIRE_WINE();
  const std::string proxy = "127.0.81.41";  // nothing listens there either
  expectConnectexFailure(
      e2e::runHov(e2e::registerArgs("192.0.2.1"), {{"HTTP_PROXY", "http://" + proxy + ":3128"}}),
      "Post \"http://192.0.2.1:8000/instance/?hostname=web1\": proxyconnect tcp: dial tcp " +
          proxy + ":3128: connectex: ");
}

// Wine's sockets belong to its wineserver: inside a network namespace the run needs a
// wineserver started there (hov_under_wine.sh does it). The controller below exists only inside
// the namespace, so reaching it proves where the connection was made.
TEST(DialErrors, NamespaceControllerIsReachedAndIPv6IsDialledInBrackets) {
  HOV_REQUIRE_WINE();
  HOV_ENTER_NETWORK_NAMESPACE();
  e2e::Outcome got = e2e::runAgainst(
      "192.0.2.10", {{e2e::reply(200, "OK", "one")}, {e2e::reply(200, "OK", "two")}},
      e2e::registerArgs("192.0.2.10"));
  EXPECT_EQ(got.run.status, 0) << got.run.err;
  EXPECT_EQ(got.run.out, "onetwo");
  EXPECT_EQ(got.requests.size(), 2u);

  expectConnectexFailure(e2e::runHov(e2e::registerArgs("2001:db8::1")),
                         "Post \"http://2001:db8::1:8000/instance/?hostname=web1\": dial tcp "
                         "[2001:db8::1]:8000: connectex: ");
}

}  // namespace
