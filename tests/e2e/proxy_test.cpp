// Proxy settings from the environment. A proxy is never used for loopback (the unit table of
// src/http/url/proxy_test.cpp), so every test that expects one runs in a network namespace
// where the controller is 192.0.2.10 and the proxy listens on 127.0.0.1 port 3128. Credentials
// become a Basic Proxy-Authorization (src/http/client_test.cpp) and reach the proxy from the
// program in the trace test (fleet_settings_test.cpp). Proxies that fail, and credentials that
// must never be shown, are the hostile suite's table (tests/hostile/secrets_test.cpp).
#include <gtest/gtest.h>

#include "network_namespace.h"
#include "registration.h"

namespace e2e {
namespace {

using namespace testsupport;

const std::string kController = "192.0.2.10";
const std::string kProxy = "http://127.0.0.1:3128";
const std::string kInstanceUrl = "http://192.0.2.10:8000/instance/?hostname=web1";

struct Seen {
  Outcome controller;  // the run, and what the controller got
  std::vector<Request> proxy;
};

Seen runWithProxy(const std::map<std::string, std::string>& environment) {
  FakeController proxy("127.0.0.1", 3128,
                       {{reply(200, "OK", "via proxy|")}, {reply(200, "OK", "p")}});
  EXPECT_EQ(proxy.error(), "");
  Seen seen;
  seen.controller =
      runAgainst(kController, {{reply(200, "OK", "direct|")}, {reply(200, "OK", "p")}},
                 registerArgs(kController), environment);
  seen.proxy = proxy.finish();
  return seen;
}

// The wiring of the proxy settings: the first row sends both requests through the proxy, in
// the form a proxy is sent. Which variables and NO_PROXY entries choose what is the unit table
// of src/http/url/proxy_test.cpp; the other rows are choices that table does not make.
TEST(Proxy, EnvironmentChoosesProxyOrDirect) {
  HOV_ENTER_NETWORK_NAMESPACE();
  struct Case {
    std::map<std::string, std::string> environment;
    bool viaProxy;
  } cases[] = {
      {{{"HTTP_PROXY", kProxy}}, true},
      {{{"http_proxy", kProxy}}, true},
      {{{"HTTP_PROXY", kProxy}, {"NO_PROXY", "198.51.100.1,example.com"}}, true},
      {{{"HTTP_PROXY", kProxy}, {"no_proxy", "192.0.2.10:8000"}}, false},
      {{{"HTTPS_PROXY", kProxy}, {"https_proxy", kProxy}}, false},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& [name, value] : c.environment) label += name + "=" + value + " ";
    SCOPED_TRACE(label);
    Seen seen = runWithProxy(c.environment);
    const Outcome& got = seen.controller;
    EXPECT_EQ(got.run.status, 0) << got.run.err;
    EXPECT_EQ(got.run.out, c.viaProxy ? "via proxy|p" : "direct|p");
    EXPECT_EQ(seen.proxy.size(), c.viaProxy ? 2u : 0u);
    EXPECT_EQ(got.requests.size(), c.viaProxy ? 0u : 2u);
    if (c.viaProxy && seen.proxy.size() == 2) {
      EXPECT_EQ(maskUserAgent(seen.proxy[0].bytes),
                "POST " + kInstanceUrl +
                    instanceRequest("192.0.2.10:8000", "web1")
                        .substr(std::string("POST /instance/?hostname=web1").size()));
      EXPECT_EQ(seen.proxy[1].target, "http://192.0.2.10:8000/policy/");
      EXPECT_EQ(headerValue(seen.proxy[1].bytes, "Host"), "192.0.2.10:8000");
      EXPECT_EQ(headerValue(seen.proxy[0].bytes, "Proxy-Authorization"), "");
    }
  }
}

// Under CGI (REQUEST_METHOD set) a proxy taken from the environment could have been planted by
// the client through a "Proxy:" request header, so the setting is refused and nothing is sent.
TEST(Proxy, RefusedUnderCgi) {
  HOV_ENTER_NETWORK_NAMESPACE();
  Seen seen = runWithProxy({{"HTTP_PROXY", kProxy}, {"REQUEST_METHOD", "POST"}});
  const ProgramResult& run = seen.controller.run;
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(isFatalLineStartingWith(run.err, "Post \"" + kInstanceUrl + "\": "));
  EXPECT_TRUE(seen.proxy.empty());
  EXPECT_TRUE(seen.controller.requests.empty());
}

}  // namespace
}  // namespace e2e
