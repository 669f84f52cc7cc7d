// Credentials in a proxy setting go to the proxy and nowhere else: not into an error, a log
// line, standard output, the run's trace (HOV_DEBUG), the completion debug trace, nor to the
// controller. Every failure path that involves a proxy is tried with a setting that carries a
// password, untraced and traced with header fields.
//
// Loopback destinations never use a proxy, so these tests run inside a network namespace where
// the controller has the address 192.0.2.10.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "network_namespace.h"
#include "registration.h"

namespace hostile {
namespace {

using namespace testsupport;

const std::string kUser = "hov-user";
const std::string kPassword = "s3cr3t-Pa55";
// base64("hov-user:s3cr3t-Pa55"): what a proxy receives in Proxy-Authorization.
const std::string kEncoded = "aG92LXVzZXI6czNjcjN0LVBhNTU=";

std::string settingFor(const std::string& hostPort) {
  return "http://" + kUser + ":" + kPassword + "@" + hostPort;
}

void expectNoSecret(const std::string& where, const std::string& text) {
  EXPECT_EQ(text.find(kPassword), std::string::npos) << where << " shows the password: " << text;
  EXPECT_EQ(text.find(kEncoded), std::string::npos)
      << where << " shows the encoded credentials: " << text;
}

void expectNoSecret(const ProgramResult& run) {
  expectNoSecret("standard output", run.out);
  expectNoSecret("standard error", run.err);
}

// Standard error without the trace lines ("hov: ..."): the fatal line alone.
std::string withoutTrace(const std::string& err) {
  std::string rest;
  std::size_t start = 0;
  while (start < err.size()) {
    const std::size_t end = std::min(err.find('\n', start), err.size() - 1) + 1;
    if (err.compare(start, 5, "hov: ") != 0) rest += err.substr(start, end - start);
    start = end;
  }
  return rest;
}

// Each case runs untraced, then with the trace at its most detailed.
const std::map<std::string, std::string> kTraced = {{"HOV_DEBUG", "2"}};

std::map<std::string, std::string> traced(std::map<std::string, std::string> env, bool on) {
  if (on) env.insert(kTraced.begin(), kTraced.end());
  return env;
}

// Answers every request with `bytes` and keeps the connection until the client closes it.
Routine answerWith(std::string bytes) {
  return [bytes](Peer& peer) {
    if (peer.readRequest()) peer.send(bytes);
    peer.awaitClientClose();
  };
}

// An http proxy that fails: refusing the connection, answering garbage, or not being
// reachable because the setting is malformed or refused in a CGI environment. The run fails
// with the cause, and does not go to the controller directly instead.
TEST(Secrets, HttpProxyFailuresNeverShowTheCredentials) {
  HOV_ENTER_NETWORK_NAMESPACE();
  const std::string proxy = loopback(210);
  const std::string refused =
      "proxyconnect tcp: dial tcp " + proxy + ":3129: connect: connection refused";
  const std::vector<std::string> args = registerArgs(kNamespaceController);
  const struct {
    const char* name;
    std::map<std::string, std::string> env;
    bool proxyListens;
    bool proxyUsed;
    std::string cause;  // after Post "<url>":
  } cases[] = {
      {"proxy refuses the connection",
       {{"HTTP_PROXY", settingFor(proxy + ":3129")}},
       false,
       false,
       refused},
      {"lower-case variable, proxy refuses",
       {{"http_proxy", settingFor(proxy + ":3129")}},
       false,
       false,
       refused},
      {"proxy answers garbage",
       {{"HTTP_PROXY", settingFor(proxy + ":3128")}},
       true,
       true,
       "malformed HTTP response"},
      {"CGI environment",
       {{"HTTP_PROXY", settingFor(proxy + ":3128")}, {"REQUEST_METHOD", "POST"}},
       true,
       false,
       "refusing to use the HTTP_PROXY setting when REQUEST_METHOD is set (CGI)"},
      {"setting that does not parse",
       {{"HTTP_PROXY", "http://" + kUser + ":" + kPassword + "@[::1"}},
       false,
       false,
       "invalid proxy URL in HTTP_PROXY"},
      {"port out of range",
       {{"HTTP_PROXY", settingFor(proxy + ":99999")}},
       false,
       false,
       "invalid port in the proxy URL in HTTP_PROXY"},
      {"unsupported scheme",
       {{"HTTP_PROXY", "ftp://" + kUser + ":" + kPassword + "@" + proxy + ":21"}},
       false,
       false,
       "unsupported proxy scheme \"ftp\" in HTTP_PROXY"},
      {"password with an escape",
       {{"HTTP_PROXY", "http://" + kUser + ":" + kPassword + "%21@" + proxy + ":3129"}},
       false,
       false,
       refused},
      // The host decoded from the setting is neither an address nor a name: refused before any
      // connection, and shown escaped, never as a raw NUL.
      {"host with an escaped NUL",
       {{"HTTP_PROXY", settingFor("a%00b:3128")}},
       false,
       false,
       "invalid host \"a\\x00b\" in the proxy URL in HTTP_PROXY: neither an IP address nor a DNS "
       "name"},
  };
  for (const auto& c : cases)
    for (const bool trace : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (trace ? ", traced" : ""));
      FakeController controller(kNamespaceController, kControllerPort, answerEveryRequest);
      ASSERT_EQ(controller.error(), "");
      std::optional<FakeController> listening;
      if (c.proxyListens) listening.emplace(proxy, 3128, answerWith("SSH-2.0-not-a-proxy\r\n\r\n"));
      const ProgramResult run = runHov(args, traced(c.env, trace));
      const std::vector<Request> seen = listening ? listening->finish() : std::vector<Request>{};
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_TRUE(isFatalLogLine(withoutTrace(run.err),
                                 "Post \"" + instanceUrl(kNamespaceController) + "\": " + c.cause));
      expectNoSecret(run);
      EXPECT_TRUE(controller.finish().empty()) << "the controller was reached directly";
      if (c.proxyUsed) {
        // The credentials did go where they belong.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].target, instanceUrl(kNamespaceController));
        EXPECT_EQ(headerValue(seen[0].head, "Proxy-Authorization"), "Basic " + kEncoded);
      } else {
        EXPECT_TRUE(seen.empty()) << "the proxy was used";
      }
    }
}

// The controller sends the client to an https URL; the https proxy refuses the connection,
// answers the tunnel request with a refusal or with garbage.
TEST(Secrets, HttpsProxyFailuresNeverShowTheCredentials) {
  HOV_ENTER_NETWORK_NAMESPACE();
  const std::string proxy = loopback(211);
  const std::string target = std::string("https://") + kNamespaceController + ":8443/instance/";
  const struct {
    const char* name;
    std::optional<std::string> proxyAnswer;  // none: nothing listens
  } cases[] = {
      {"proxy refuses the connection", std::nullopt},
      {"proxy refuses the tunnel",
       "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n"},
      {"proxy answers garbage", "\x16\x03\x01 not http at all\r\n\r\n"},
  };
  for (const auto& c : cases)
    for (const bool trace : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (trace ? ", traced" : ""));
      FakeController controller(
          kNamespaceController, kControllerPort,
          answerWith(reply(307, "Temporary Redirect", "", {"Location: " + target})));
      ASSERT_EQ(controller.error(), "");
      std::optional<FakeController> listening;
      if (c.proxyAnswer) listening.emplace(proxy, 3128, answerWith(*c.proxyAnswer));
      const ProgramResult run =
          runHov(registerArgs(kNamespaceController),
                 traced({{"HTTPS_PROXY", settingFor(proxy + ":3128")}}, trace));
      const std::vector<Request> seen = listening ? listening->finish() : std::vector<Request>{};
      EXPECT_EQ(controller.finish().size(), 1u);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_TRUE(isFatalLineStartingWith(withoutTrace(run.err), "Post \"" + target + "\": "));
      expectNoSecret(run);
      if (c.proxyAnswer) {
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, "CONNECT");
        EXPECT_EQ(headerValue(seen[0].head, "Proxy-Authorization"), "Basic " + kEncoded);
      }
    }
}

// A controller reached directly (NO_PROXY names it) never sees the proxy's credentials.
TEST(Secrets, DirectControllerNeverSeesTheCredentials) {
  HOV_ENTER_NETWORK_NAMESPACE();
  FakeController controller(kNamespaceController, kControllerPort, answerEveryRequest);
  ASSERT_EQ(controller.error(), "");
  const ProgramResult run = runHov(
      registerArgs(kNamespaceController),
      {{"HTTP_PROXY", settingFor(loopback(212) + ":3128")}, {"NO_PROXY", kNamespaceController}});
  const std::vector<Request> seen = controller.finish();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "/instance/ ok\n/policy/ ok\n");
  ASSERT_EQ(seen.size(), 2u);
  for (const Request& request : seen) {
    expectNoSecret("a request to the controller", request.head + request.body);
    EXPECT_EQ(headerValue(request.head, "Proxy-Authorization"), "");
  }
}

// Completion requests, with their debug trace on, while a proxy setting with credentials is
// in the environment: neither the answers nor the trace show them.
TEST(Secrets, CompletionTraceNeverShowsTheCredentials) {
  char trace[] = "/tmp/hov-hostile-trace-XXXXXX";
  const int fd = ::mkstemp(trace);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::map<std::string, std::string> env = {
      {"HTTP_PROXY", settingFor(loopback(213) + ":3128")},
      {"HTTPS_PROXY", settingFor(loopback(213) + ":3128")},
      {"BASH_COMP_DEBUG_FILE", trace}};
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"__complete", "instance", "register", "--controller", ""},
           {"__complete", "instance", "register", "--bogus", ""},
           {"__complete", "nonsense", "-x", ""},
           {"__completeNoDesc", "help", ""}}) {
    const ProgramResult run = runHov(args, env);
    EXPECT_EQ(run.status, 0) << run.err;
    expectNoSecret(run);
  }
  std::ifstream file(trace);
  std::stringstream contents;
  contents << file.rdbuf();
  expectNoSecret("the completion debug trace", contents.str());
  std::remove(trace);
}

}  // namespace
}  // namespace hostile
