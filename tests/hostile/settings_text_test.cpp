// Text from the environment on standard error: each place where the value of a setting can
// reach the fatal line or the trace (HOV_DEBUG), given a value that would act on a terminal (an
// escape sequence, a carriage return, a bidirectional override, a line separator, a C1 control,
// a byte that is not UTF-8, a line feed). It reaches the line escaped as the program quotes, or
// not at all, and never starts a line of its own. The paths of SSL_CERT_FILE in the bundle
// reader's own line and of the resolver's files in theirs are their suites' rows.
//
// Loopback destinations never use a proxy: the table runs in a network namespace where the
// controller has the address 192.0.2.10.
#include <gtest/gtest.h>

#include <optional>

#include "network_namespace.h"
#include "registration.h"

namespace hostile {
namespace {

using namespace testsupport;

// What would act on a terminal, in valid UTF-8 (a Windows environment holds only text), and as
// the program shows it.
const std::string kHostile = "\x1b[2J\r\xe2\x80\xae\xe2\x80\xa8\xc2\x9b\nx";
const std::string kShown = "\\x1b[2J\\r\\u202e\\u2028\\u009b\\nx";
// The same in a URL's host, with a byte that is not UTF-8: percent-encoded in the setting,
// decoded by the program.
const std::string kHostileHost = "%1b%5b2J%0d%e2%80%ae%e2%80%a8%c2%9b%ff%0ax";
const std::string kShownHost = "\\x1b[2J\\r\\u202e\\u2028\\u009b\\xff\\nx";

// The pieces of kHostile and kHostileHost that must never reach standard error as they are.
const std::string kRaw[] = {"\x1b", "\r", "\xe2\x80\xae", "\xe2\x80\xa8", "\xc2\x9b", "\xff"};

const std::string kInstanceUrl = instanceUrl(kNamespaceController);
const std::string kHttpsUrl = std::string("https://") + kNamespaceController + ":8000/instance/";

// Sends every request to kHttpsUrl.
void redirectsToHttps(Peer& peer) {
  while (peer.readRequest())
    if (!peer.send(reply(307, "Temporary Redirect", "", {"Location: " + kHttpsUrl}))) return;
}

// Standard error holds the trace lines ("hov: ...") and at most one other line, the fatal one;
// nothing of the hostile text as it was, and no line of its making.
void expectEscaped(const std::string& err, const std::optional<std::string>& fatal) {
  for (const std::string& raw : kRaw)
    EXPECT_EQ(err.find(raw), std::string::npos) << "a raw " << testing::PrintToString(raw);
  std::string others;
  for (std::size_t start = 0; start < err.size();) {
    const std::size_t end = std::min(err.find('\n', start), err.size() - 1) + 1;
    if (err.compare(start, 5, "hov: ") != 0) others += err.substr(start, end - start);
    start = end;
  }
  if (fatal) {
    EXPECT_TRUE(isFatalLogLine(others, *fatal)) << err;
  } else {
    EXPECT_EQ(others, "");
  }
}

// Each place, untraced and traced at the level of header fields.
TEST(SettingsText, EveryValueReachesStandardErrorEscaped) {
  HOV_ENTER_NETWORK_NAMESPACE();
  const std::string proxySetting = "http://" + kHostileHost + ":3128";
  const std::string refusedProxy = "invalid host \"" + kShownHost + "\" in the proxy URL in ";
  const std::string notHostName = ": neither an IP address nor a DNS name";
  const struct {
    const char* place;
    std::map<std::string, std::string> env;
    bool redirectToHttps;              // the controller sends the client to kHttpsUrl
    std::optional<std::string> fatal;  // none: the run succeeds
    std::string traced;                // a line the trace holds, when traced
  } cases[] = {
      {"a duration setting that cannot be read",
       {{"HOV_RETRY_MAX_TIME", kHostile}},
       false,
       "HOV_RETRY_MAX_TIME=\"" + kShown +
           "\" is not a duration: write seconds (90, 2.5) or a number with s, m or h (90s, 2m, "
           "1h)",
       ""},
      {"the run's time limit that cannot be read",
       {{"HOV_MAX_TIME", "1" + kHostile}},
       false,
       "HOV_MAX_TIME=\"1" + kShown +
           "\" is not a duration: write seconds (90, 2.5) or a number with s, m or h (90s, 2m, "
           "1h)",
       ""},
      {"the proxy host of an http URL",
       {{"HTTP_PROXY", proxySetting}},
       false,
       "Post \"" + kInstanceUrl + "\": " + refusedProxy + "HTTP_PROXY" + notHostName,
       ""},
      {"the proxy host of an https URL",
       {{"https_proxy", proxySetting}},
       true,
       "Post \"" + kHttpsUrl + "\": " + refusedProxy + "https_proxy" + notHostName,
       "hov: redirect 307 to " + kHttpsUrl + ": POST\n"},
      {"a proxy setting that is no URL",
       {{"HTTP_PROXY", "http://" + kHostile + ":3128"}},
       false,
       "Post \"" + kInstanceUrl + "\": invalid proxy URL in HTTP_PROXY",
       ""},
      {"the method of a CGI request",
       {{"HTTP_PROXY", "http://127.0.0.1:3128"}, {"REQUEST_METHOD", kHostile}},
       false,
       "Post \"" + kInstanceUrl +
           "\": refusing to use the HTTP_PROXY setting when REQUEST_METHOD is set (CGI)",
       ""},
      {"the entries of NO_PROXY",
       {{"HTTP_PROXY", "http://127.0.0.1:3128"},
        {"NO_PROXY", kHostile + "," + kNamespaceController}},
       false,
       std::nullopt,
       "hov: no proxy for " + kInstanceUrl + ": NO_PROXY names the destination\n"},
  };
  for (const auto& c : cases)
    for (const bool traced : {false, true}) {
      SCOPED_TRACE(std::string(c.place) + (traced ? ", traced" : ""));
      std::map<std::string, std::string> env = c.env;
      if (traced) env["HOV_DEBUG"] = "2";
      const Outcome got = runAgainst(kNamespaceController,
                                     c.redirectToHttps ? redirectsToHttps : answerEveryRequest,
                                     registerArgs(kNamespaceController), env);
      EXPECT_EQ(got.run.status, c.fatal ? 1 : 0) << got.run.err;
      expectEscaped(got.run.err, c.fatal);
      if (traced && !c.traced.empty()) {
        EXPECT_NE(got.run.err.find(c.traced), std::string::npos) << got.run.err;
      }
    }
  // The trace's own level: a value that is not one is the fatal line alone.
  const Outcome level = runAgainst(kNamespaceController, answerEveryRequest,
                                   registerArgs(kNamespaceController), {{"HOV_DEBUG", kHostile}});
  EXPECT_EQ(level.run.status, 1);
  expectEscaped(level.run.err,
                "HOV_DEBUG=\"" + kShown + "\" is not a trace level: write 0, 1 or 2");
}

// Paths of trusted roots that hold none: the exchange fails naming the settings, never their
// values. (On Windows the system's store holds the roots, and these settings are not read.)
TEST(SettingsText, TrustedRootPathsAreNeverShown) {
  HOV_ENTER_NETWORK_NAMESPACE();
  for (const bool traced : {false, true}) {
    SCOPED_TRACE(traced ? "traced" : "untraced");
    std::map<std::string, std::string> env = {{"SSL_CERT_FILE", "/nonexistent/" + kHostile},
                                              {"SSL_CERT_DIR", "/nonexistent/" + kHostile}};
    if (traced) env["HOV_DEBUG"] = "2";
    const Outcome got =
        runAgainst(kNamespaceController, redirectsToHttps, registerArgs(kNamespaceController), env);
    EXPECT_EQ(got.run.status, 1);
    expectEscaped(got.run.err, "Post \"" + kHttpsUrl +
                                   "\": TLS handshake failed: no trusted root certificates found "
                                   "(set SSL_CERT_FILE or SSL_CERT_DIR)");
    EXPECT_EQ(got.run.err.find("nonexistent"), std::string::npos) << got.run.err;
  }
}

}  // namespace
}  // namespace hostile
