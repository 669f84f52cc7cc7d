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
  ASSERT_TRUE(testsupport::isFatalLineStartingWith(run.err, prefix));
  const std::string message = testsupport::fatalMessage(run.err).substr(prefix.size());
  EXPECT_GT(message.size(), 1u) << run.err;  // more than the line feed
  EXPECT_EQ(message.find('\r'), std::string::npos) << run.err;
  std::cout << "system message: " << message;
}

TEST(DialErrors, RefusedConnectionCarriesTheSystemMessage) {
  HOV_REQUIRE_WINE();
  const std::string a = "127.0.81.40";  // nothing listens there
  expectConnectexFailure(testsupport::runHov(testsupport::registerArgs(a)),
                         "Post \"http://" + a + ":8000/instance/?hostname=web1\": dial tcp " + a +
                             ":8000: connectex: ");
}

TEST(DialErrors, RefusedProxyIsAProxyconnectFailure) {
  HOV_REQUIRE_WINE();
  const std::string proxy = "127.0.81.41";  // nothing listens there either
  expectConnectexFailure(
      testsupport::runHov(testsupport::registerArgs("192.0.2.1"),
                          {{"HTTP_PROXY", "http://" + proxy + ":3128"}}),
      "Post \"http://192.0.2.1:8000/instance/?hostname=web1\": proxyconnect tcp: dial tcp " +
          proxy + ":3128: connectex: ");
}

// Wine's sockets belong to its wineserver: inside a network namespace the run needs a
// wineserver started there (hov_under_wine.sh does it). The controller below exists only inside
// the namespace, so reaching it proves where the connection was made.
TEST(DialErrors, NamespaceControllerIsReachedAndIPv6IsDialledInBrackets) {
  HOV_REQUIRE_WINE();
  HOV_ENTER_NETWORK_NAMESPACE();
  testsupport::Outcome got = testsupport::runAgainst(
      "192.0.2.10",
      {{testsupport::reply(200, "OK", "one")}, {testsupport::reply(200, "OK", "two")}},
      testsupport::registerArgs("192.0.2.10"));
  EXPECT_EQ(got.run.status, 0) << got.run.err;
  EXPECT_EQ(got.run.out, "onetwo");
  EXPECT_EQ(got.requests.size(), 2u);

  expectConnectexFailure(testsupport::runHov(testsupport::registerArgs("2001:db8::1")),
                         "Post \"http://2001:db8::1:8000/instance/?hostname=web1\": dial tcp "
                         "[2001:db8::1]:8000: connectex: ");
}

}  // namespace
