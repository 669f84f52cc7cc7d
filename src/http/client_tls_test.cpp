// The client over TLS: redirects to https, certificate checks and tunnels through a proxy,
// against a TLS server on loopback with a certificate made for the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "dead_ports.h"
#include "fake_controller.h"
#include "fake_environment.h"
#include "http/client.h"
#include "http/exchange/request_head.h"
#include "test_certificate.h"
#include "tls_server.h"

namespace http {
namespace {

using testsupport::FakeController;
using testsupport::Request;
using testsupport::Script;
using testsupport::SilentListener;
using testsupport::TestCertificate;
using testsupport::TlsServer;

ClientOptions options(const std::string& trusted,
                      std::map<std::string, std::string> variables = {}) {
  ClientOptions result;
  result.extraTrustedCertificates = trusted;
  result.environment = testsupport::fakeEnvironment(std::move(variables));
  return result;
}

// A server on 127.0.0.1 that sends every request to `location`.
class Redirector {
 public:
  explicit Redirector(const std::string& location)
      : server_("127.0.0.1", 0, [location](testsupport::Peer& peer) {
          while (peer.readRequest())
            if (!peer.send(testsupport::reply(302, "Found", "", {"Location: " + location}))) return;
        }) {}
  /// The URL of its instance path.
  std::string url() const {
    return "http://127.0.0.1:" + std::to_string(server_.port()) + "/instance/";
  }

 private:
  FakeController server_;
};

constexpr std::string_view kForm = "application/x-www-form-urlencoded";

TEST(ClientTls, FollowsARedirectToHttpsAndBackWithoutReferer) {
  const TestCertificate credentials = TestCertificate::selfSigned("IP:127.0.0.1");
  FakeController plain("127.0.0.1", 0, Script{{testsupport::reply(200, "OK", "done")}});
  const std::string plainBase = "http://127.0.0.1:" + std::to_string(plain.port());
  TlsServer secure(credentials, [&](const std::string&) {
    return "HTTP/1.1 303 See Other\r\nLocation: " + plainBase +
           "/back\r\nContent-Length: 0\r\n\r\n";
  });
  const std::string secureUrl = "https://127.0.0.1:" + std::to_string(secure.port()) + "/secure";
  Redirector start(secureUrl);

  Client client(options(credentials.pem()));
  const std::string startUrl = start.url();
  const PostResult result = client.post(startUrl, kForm, std::nullopt);
  ASSERT_TRUE(result.reply) << result.error;
  EXPECT_EQ(result.reply->body, "done");

  const std::vector<std::string> secureSeen = secure.seen();
  ASSERT_EQ(secureSeen.size(), 1u);
  EXPECT_TRUE(secureSeen[0].starts_with(
      "GET /secure HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(secure.port()) + "\r\n"))
      << secureSeen[0];
  EXPECT_NE(secureSeen[0].find("\r\nReferer: " + startUrl + "\r\n"), std::string::npos)
      << secureSeen[0];
  const std::vector<Request> plainSeen = plain.finish();
  ASSERT_EQ(plainSeen.size(), 1u);
  EXPECT_TRUE(plainSeen[0].bytes.starts_with("GET /back HTTP/1.1\r\n")) << plainSeen[0].bytes;
  EXPECT_EQ(plainSeen[0].bytes.find("Referer"), std::string::npos) << "https page not handed on";
}

TEST(ClientTls, RefusesCertificatesThatAreNotTrustedOrNameAnotherHost) {
  const TestCertificate trusted = TestCertificate::selfSigned("IP:127.0.0.1");
  const TestCertificate otherName = TestCertificate::selfSigned("DNS:other.example");
  const struct {
    const char* name;
    const TestCertificate& served;
    std::string trust;
    std::string cause;
  } cases[] = {
      {"not trusted", trusted, otherName.pem(),
       "TLS handshake failed: certificate verify failed (self-signed certificate)"},
      {"names another host", otherName, otherName.pem(),
       "TLS handshake failed: certificate verify failed (IP address mismatch)"},
  };
  for (const auto& c : cases) {
    TlsServer secure(c.served, [](const std::string&) { return std::string(); });
    const std::string secureUrl = "https://127.0.0.1:" + std::to_string(secure.port()) + "/s";
    Redirector start(secureUrl);
    Client client(options(c.trust));
    const PostResult result = client.post(start.url(), kForm, std::nullopt);
    EXPECT_EQ(result.error, "Post \"" + secureUrl + "\": " + c.cause) << c.name;
    EXPECT_TRUE(secure.seen().empty()) << c.name;
  }
}

// A folder of files for a test, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/hov-roots-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string file = path_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file) << bytes;
    return file;
  }

 private:
  std::string path_;
};

TEST(ClientTls, TrustsTheRootsThatTheEnvironmentNames) {
  const TestCertificate served = TestCertificate::selfSigned("IP:127.0.0.1");
  const TestCertificate other = TestCertificate::selfSigned("IP:127.0.0.1");
  ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string servedBundle = scratch.write("served.pem", served.pem());
  const std::string otherBundle = scratch.write("other.pem", other.pem());
  scratch.write("hashed/" + served.hashName(), served.pem());
  scratch.write("empty/.keep", "");
  const std::string missing = scratch.path() + "/missing.pem";
  const std::string hashed = scratch.path() + "/hashed";
  const std::string empty = scratch.path() + "/empty";
  const struct {
    const char* name;
    std::string file, dir;
    std::string cause;  // empty: the reply comes through
  } cases[] = {
      {"bundle", servedBundle, empty, ""},
      {"folder", missing, hashed, ""},
      {"several folders", missing, empty + ":" + hashed, ""},
      {"other roots only", otherBundle, empty,
       "TLS handshake failed: certificate verify failed (self-signed certificate)"},
      {"no roots at all", missing, empty,
       "TLS handshake failed: no trusted root certificates found (set SSL_CERT_FILE or "
       "SSL_CERT_DIR)"},
  };
  for (const auto& c : cases) {
    TlsServer secure(served, [](const std::string&) {
      return std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    });
    const std::string secureUrl = "https://127.0.0.1:" + std::to_string(secure.port()) + "/s";
    Redirector start(secureUrl);
    Client client(options("", {{"SSL_CERT_FILE", c.file}, {"SSL_CERT_DIR", c.dir}}));
    const PostResult result = client.post(start.url(), kForm, std::nullopt);
    if (c.cause.empty()) {
      ASSERT_TRUE(result.reply) << c.name << ": " << result.error;
      EXPECT_EQ(result.reply->body, "ok") << c.name;
    } else {
      EXPECT_EQ(result.error, "Post \"" + secureUrl + "\": " + c.cause) << c.name;
      EXPECT_TRUE(secure.seen().empty()) << c.name;
    }
  }
}

// The path of a damaged bundle is a setting's text: the trace shows it escaped, so that it
// cannot act on the terminal.
TEST(ClientTls, TheTraceShowsTheBundlesPathEscaped) {
  const TestCertificate served = TestCertificate::selfSigned("IP:127.0.0.1");
  ScratchFolder scratch;
  ASSERT_FALSE(scratch.path().empty());
  std::string damaged = served.pem();
  damaged[damaged.size() - 40] = '!';
  const std::string bundle = scratch.write("roots\x1b[31m.pem", damaged + served.pem());
  TlsServer secure(served, [](const std::string&) {
    return std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  });
  Redirector start("https://127.0.0.1:" + std::to_string(secure.port()) + "/s");
  ClientOptions withTrace = options("", {{"SSL_CERT_FILE", bundle}, {"SSL_CERT_DIR", "/nowhere"}});
  std::string traced;
  withTrace.trace = Trace(1, [&](std::string_view line) { traced += line; });
  Client client(std::move(withTrace));
  const PostResult result = client.post(start.url(), kForm, std::nullopt);
  ASSERT_TRUE(result.reply) << result.error;
  const std::string escaped = "\"" + scratch.path() + "/roots\\x1b[31m.pem\"";
  EXPECT_NE(traced.find("hov: trusted roots: skipped a damaged certificate at line 1 of " +
                        escaped + "\n"),
            std::string::npos)
      << traced;
  EXPECT_EQ(traced.find('\x1b'), std::string::npos) << traced;
}

TEST(ClientTls, TunnelsHttpsThroughTheProxyWithCredentialsOnConnect) {
  const TestCertificate credentials = TestCertificate::selfSigned("DNS:secure.example");
  TlsServer proxy(
      credentials,
      [](const std::string&) {
        return std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
      },
      /*tunnel=*/true);
  Redirector start("https://secure.example/x");
  Client client(options(credentials.pem(), {{"HTTPS_PROXY", "http://user:pw@127.0.0.1:" +
                                                                std::to_string(proxy.port())}}));
  const PostResult result = client.post(start.url(), kForm, std::nullopt);
  ASSERT_TRUE(result.reply) << result.error;
  EXPECT_EQ(result.reply->body, "ok");
  const std::vector<std::string> seen = proxy.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0],
            "CONNECT secure.example:443 HTTP/1.1\r\nHost: secure.example:443\r\n"
            "User-Agent: " +
                std::string(userAgent()) + "\r\nProxy-Authorization: Basic dXNlcjpwdw==\r\n\r\n");
  EXPECT_TRUE(seen[1].starts_with("GET /x HTTP/1.1\r\nHost: secure.example\r\n")) << seen[1];
  EXPECT_EQ(seen[1].find("Proxy-Authorization"), std::string::npos) << seen[1];
}

// A final dot only ends a name: the name is dialled (and asked for through a proxy) with it,
// and checked against the certificate, and sent as the server name, without it.
TEST(ClientTls, ANameEndedByADotPassesTheCheckOfTheName) {
  const TestCertificate credentials =
      TestCertificate::selfSigned("DNS:localhost,DNS:secure.example");
  const auto answer = [](const std::string&) {
    return std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  };
  TlsServer direct(credentials, answer);
  Redirector toDirect("https://localhost.:" + std::to_string(direct.port()) + "/d");
  const PostResult reached = Client(options(credentials.pem())).post(toDirect.url(), kForm, {});
  ASSERT_TRUE(reached.reply) << reached.error;
  EXPECT_EQ(reached.reply->body, "ok");

  TlsServer proxy(credentials, answer, /*tunnel=*/true);
  Redirector toTunnel("https://secure.example./x");
  Client client(options(credentials.pem(),
                        {{"HTTPS_PROXY", "http://127.0.0.1:" + std::to_string(proxy.port())}}));
  const PostResult tunnelled = client.post(toTunnel.url(), kForm, std::nullopt);
  ASSERT_TRUE(tunnelled.reply) << tunnelled.error;
  const std::vector<std::string> seen = proxy.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].starts_with("CONNECT secure.example.:443 HTTP/1.1\r\n")) << seen[0];
  EXPECT_TRUE(seen[1].starts_with("GET /x HTTP/1.1\r\nHost: secure.example.\r\n")) << seen[1];
}

TEST(ClientTls, AServerThatNeverAnswersTheHandshakeTimesOut) {
  SilentListener silent;
  ASSERT_NE(silent.port(), 0);
  const std::string secureUrl = "https://127.0.0.1:" + std::to_string(silent.port()) + "/s";
  Redirector start(secureUrl);
  ClientOptions settings = options("");
  settings.tlsHandshakeTimeout = std::chrono::milliseconds(300);
  Client client(settings);
  const PostResult result = client.post(start.url(), kForm, std::nullopt);
  EXPECT_EQ(result.error, "Post \"" + secureUrl + "\": TLS handshake timeout");
}

// A run limit ends a wait for a reply that never comes over TLS as over plain TCP.
TEST(ClientTls, TheRunLimitEndsAReplyThatNeverComes) {
  const TestCertificate credentials = TestCertificate::selfSigned("IP:127.0.0.1");
  std::mutex mutex;
  std::condition_variable released;
  bool done = false;
  bool asked = false;
  TlsServer secure(credentials, [&](const std::string&) {
    std::unique_lock lock(mutex);
    asked = true;
    released.wait_for(lock, std::chrono::seconds(30), [&] { return done; });
    return std::string();
  });
  const std::string secureUrl = "https://127.0.0.1:" + std::to_string(secure.port()) + "/s";
  Redirector start(secureUrl);
  ClientOptions settings = options(credentials.pem());
  settings.runLimit =
      RunLimit{std::chrono::steady_clock::now() + std::chrono::seconds(2), "HOV_MAX_TIME (2s)"};
  Client client(settings);
  const PostResult result = client.post(start.url(), kForm, std::nullopt);
  bool requestArrived;
  {
    std::lock_guard lock(mutex);
    requestArrived = asked;
    done = true;
  }
  released.notify_all();
  EXPECT_EQ(result.error, "Post \"" + secureUrl + "\": no answer within HOV_MAX_TIME (2s)");
  EXPECT_TRUE(requestArrived) << "the request went out inside TLS";
}

}  // namespace
}  // namespace http
