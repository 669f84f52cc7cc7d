#include "http/client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "dead_ports.h"
#include "fake_controller.h"
#include "fake_dns.h"
#include "fake_environment.h"
#include "gzip_data.h"
#include "http/exchange/request_head.h"
#include "skip.h"

namespace http {
namespace {

using testsupport::FakeController;
using testsupport::RefusingPort;
using testsupport::Request;
using testsupport::Script;
using testsupport::SilentListener;
using testsupport::Step;

constexpr std::string_view kForm = "application/x-www-form-urlencoded";

ClientOptions withEnvironment(std::map<std::string, std::string> variables) {
  ClientOptions options;
  options.environment = testsupport::fakeEnvironment(std::move(variables));
  return options;
}

std::string ua() { return "User-Agent: " + std::string(userAgent()) + "\r\n"; }

std::string base(const FakeController& server) {
  return "http://127.0.0.1:" + std::to_string(server.port());
}

Step ok(std::string_view body) { return {testsupport::reply(200, "OK", body)}; }

TEST(Client, SendsBothExchangesOverOneConnection) {
  FakeController server("127.0.0.1", 0, Script{ok("instance reply\n"), ok("policy reply")});
  ASSERT_EQ(server.error(), "");
  Client client(withEnvironment({}));
  const std::string host = "127.0.0.1:" + std::to_string(server.port());

  const PostResult first =
      client.post(base(server) + "/instance/?hostname=web+01", kForm, std::nullopt);
  ASSERT_TRUE(first.reply) << first.error;
  EXPECT_EQ(first.reply->status, 200);
  EXPECT_EQ(first.reply->body, "instance reply\n");

  const std::string form = "copies=3&freq=0+2+%2A+%2A+%2A&hostname=web+01&tool=tar";
  const PostResult second = client.post(base(server) + "/policy/", kForm, form);
  ASSERT_TRUE(second.reply) << second.error;
  EXPECT_EQ(second.reply->body, "policy reply");

  const std::vector<Request> seen = server.finish();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].bytes, "POST /instance/?hostname=web+01 HTTP/1.1\r\nHost: " + host + "\r\n" +
                               ua() +
                               "Content-Length: 0\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\n"
                               "Accept-Encoding: gzip\r\n\r\n");
  EXPECT_EQ(seen[1].bytes, "POST /policy/ HTTP/1.1\r\nHost: " + host + "\r\n" + ua() +
                               "Content-Length: 54\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\n"
                               "Accept-Encoding: gzip\r\n\r\n" +
                               form);
  EXPECT_EQ(seen[1].connection, 0) << "the second request reuses the first connection";
}

// A registration redirected to another server keeps a connection to each: the second exchange
// reuses both (with https, that is one TLS handshake instead of two).
TEST(Client, KeepsAConnectionForEachServer) {
  FakeController target("127.0.0.1", 0, Script{ok("instance"), ok("policy")});
  ASSERT_EQ(target.error(), "");
  const std::string moved = base(target);
  FakeController front(
      "127.0.0.1", 0,
      Script{{"HTTP/1.1 307 X\r\nLocation: " + moved + "/instance/\r\nContent-Length: 0\r\n\r\n"},
             {"HTTP/1.1 307 X\r\nLocation: " + moved + "/policy/\r\nContent-Length: 0\r\n\r\n"}});
  ASSERT_EQ(front.error(), "");
  Client client(withEnvironment({}));
  const PostResult first = client.post(base(front) + "/instance/", kForm, std::nullopt);
  ASSERT_TRUE(first.reply) << first.error;
  const PostResult second = client.post(base(front) + "/policy/", kForm, "x=1");
  ASSERT_TRUE(second.reply) << second.error;
  EXPECT_EQ(first.reply->body + second.reply->body, "instancepolicy");
  EXPECT_EQ(front.finish().size(), 2u);
  EXPECT_EQ(target.finish().size(), 2u);
  EXPECT_EQ(front.connections(), 1);
  EXPECT_EQ(target.connections(), 1);
}

TEST(Client, OpensANewConnectionWhenTheFirstCannotBeReused) {
  const struct {
    const char* name;
    Step first;
  } cases[] = {
      {"reply asks to close",
       {"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 1\r\n\r\na", true}},
      {"reply read until close", {"HTTP/1.1 200 OK\r\n\r\nuntil close", true}},
      {"HTTP/1.0 reply", {"HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\na", true}},
      // The server closes a connection it had not announced to close: the client finds it
      // closed before writing, and sends the request once, on a new connection.
      {"closed while idle", {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\na", true}},
  };
  for (const auto& c : cases) {
    FakeController server("127.0.0.1", 0, Script{c.first, ok("b")});
    ASSERT_EQ(server.error(), "");
    Client client(withEnvironment({}));
    const PostResult first = client.post(base(server) + "/instance/", kForm, std::nullopt);
    ASSERT_TRUE(first.reply) << c.name << ": " << first.error;
    const PostResult second = client.post(base(server) + "/policy/", kForm, "x=1");
    ASSERT_TRUE(second.reply) << c.name << ": " << second.error;
    EXPECT_EQ(second.reply->body, "b") << c.name;
    const std::vector<Request> seen = server.finish();
    ASSERT_EQ(seen.size(), 2u) << c.name << ": nothing is sent twice";
    EXPECT_EQ(seen[1].connection, 1) << c.name;
  }
}

TEST(Client, SkipsInterimRepliesAndDecodesGzip) {
  const std::string zipped = testsupport::gzipped("decoded body");
  FakeController server(
      "127.0.0.1", 0,
      Script{{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\ncontent-encoding: GZIP\r\n"
              "Content-Length: " +
              std::to_string(zipped.size()) + "\r\n\r\n" + zipped}});
  Client client(withEnvironment({}));
  const PostResult result = client.post(base(server) + "/instance/", kForm, std::nullopt);
  ASSERT_TRUE(result.reply) << result.error;
  EXPECT_EQ(result.reply->status, 201);
  EXPECT_EQ(result.reply->body, "decoded body");
}

TEST(Client, FollowsRedirects) {
  const struct {
    const char* name;
    int status;
    std::string followUp;  // the request line and Content-Length part expected
  } cases[] = {
      {"301 becomes GET", 301, "GET /policy/next?a=1 HTTP/1.1\r\n"},
      {"302 becomes GET", 302, "GET /policy/next?a=1 HTTP/1.1\r\n"},
      {"303 becomes GET", 303, "GET /policy/next?a=1 HTTP/1.1\r\n"},
      {"307 keeps POST and body", 307, "POST /policy/next?a=1 HTTP/1.1\r\n"},
      {"308 keeps POST and body", 308, "POST /policy/next?a=1 HTTP/1.1\r\n"},
  };
  for (const auto& c : cases) {
    FakeController server("127.0.0.1", 0,
                          Script{{"HTTP/1.1 " + std::to_string(c.status) +
                                  " Moved\r\nLocation: next?a=1\r\nContent-Length: 4\r\n\r\nmove"},
                                 ok("landed")});
    Client client(withEnvironment({}));
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    const PostResult result = client.post(base(server) + "/policy/x", kForm, "k=v");
    ASSERT_TRUE(result.reply) << c.name << ": " << result.error;
    EXPECT_EQ(result.reply->body, "landed") << c.name;
    const std::vector<Request> seen = server.finish();
    ASSERT_EQ(seen.size(), 2u) << c.name;
    const bool keepsBody = c.status == 307 || c.status == 308;
    EXPECT_EQ(seen[1].bytes, c.followUp + "Host: " + host + "\r\n" + ua() +
                                 (keepsBody ? "Content-Length: 3\r\n" : "") +
                                 "Content-Type: application/x-www-form-urlencoded\r\n"
                                 "Referer: " +
                                 base(server) +
                                 "/policy/x\r\n"
                                 "Accept-Encoding: gzip\r\n\r\n" +
                                 (keepsBody ? "k=v" : ""))
        << c.name;
    EXPECT_EQ(seen[1].connection, 0) << c.name;
  }
}

TEST(Client, RedirectFailuresNameTheRightUrl) {
  Script again;  // more redirects than the client follows
  for (int n = 1; n <= 11; ++n)
    again.push_back({"HTTP/1.1 302 Found\r\nLocation: /again/" + std::to_string(n) +
                     "\r\nContent-Length: 0\r\n\r\n"});
  FakeController loop("127.0.0.1", 0, again);
  FakeController bad(
      "127.0.0.1", 0,
      Script{{"HTTP/1.1 301 Moved\r\nLocation: http://bad host/\r\nContent-Length: 0\r\n\r\n"}});
  FakeController ftp(
      "127.0.0.1", 0,
      Script{
          {"HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/file\r\nContent-Length: 0\r\n\r\n"}});
  // A redirect reply without Location, and other 3xx replies, are the exchange's reply.
  FakeController plain(
      "127.0.0.1", 0,
      Script{{"HTTP/1.1 302 Found\r\nContent-Length: 1\r\n\r\nx"},
             {"HTTP/1.1 300 Choices\r\nLocation: /x\r\nContent-Length: 1\r\n\r\ny"}});
  Client client(withEnvironment({}));

  const PostResult looped = client.post(base(loop) + "/instance/", kForm, std::nullopt);
  EXPECT_FALSE(looped.reply);
  EXPECT_EQ(looped.error, "Post \"/again/10\": stopped after 10 redirects");
  EXPECT_EQ(loop.finish().size(), 10u);

  const PostResult unparsable = client.post(base(bad) + "/policy/", kForm, "a=b");
  EXPECT_EQ(unparsable.error, "Post \"" + base(bad) +
                                  "/policy/\": failed to parse Location header "
                                  "\"http://bad host/\": invalid character \" \" in URL");

  const PostResult scheme = client.post(base(ftp) + "/policy/", kForm, "a=b");
  EXPECT_EQ(scheme.error, "Post \"ftp://127.0.0.1/file\": unsupported protocol scheme \"ftp\"");

  const PostResult noLocation = client.post(base(plain) + "/a", kForm, std::nullopt);
  ASSERT_TRUE(noLocation.reply) << noLocation.error;
  EXPECT_EQ(noLocation.reply->status, 302);
  const PostResult multipleChoices = client.post(base(plain) + "/b", kForm, std::nullopt);
  ASSERT_TRUE(multipleChoices.reply) << multipleChoices.error;
  EXPECT_EQ(multipleChoices.reply->status, 300);
}

// Replies that are not HTTP, or none at all, are the hostile suite's table
// (tests/hostile/hostile_replies_test.cpp).
TEST(Client, ReportsDialFailures) {
  Client client(withEnvironment({}));
  const RefusingPort refusing;
  const std::string port = std::to_string(refusing.port());
  const std::string refused = "http://127.0.0.1:" + port + "/instance/?hostname=a";
  EXPECT_EQ(
      client.post(refused, kForm, std::nullopt).error,
      "Post \"" + refused + "\": dial tcp 127.0.0.1:" + port + ": connect: connection refused");

  EXPECT_EQ(
      client.post("http://<nil>:8000/instance/?hostname=a", kForm, std::nullopt).error,
      "Post \"http://<nil>:8000/instance/?hostname=a\": dial tcp: lookup <nil>: no such host");
}

TEST(Client, ReachesUnbracketedIpv6Hosts) {
  FakeController server("::1", 0, Script{ok("six")});
  if (!server.error().empty()) {
    HOV_SKIP("no IPv6 loopback here: " + server.error());
  }
  Client client(withEnvironment({}));
  const std::string url = "http://::1:" + std::to_string(server.port()) + "/instance/";
  const PostResult result = client.post(url, kForm, std::nullopt);
  ASSERT_TRUE(result.reply) << result.error;
  EXPECT_EQ(result.reply->body, "six");
  const std::vector<Request> seen = server.finish();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].bytes.starts_with(
      "POST /instance/ HTTP/1.1\r\nHost: [::1]:" + std::to_string(server.port()) + "\r\n"))
      << seen[0].bytes;

  const RefusingPort refusing("::1");
  const int port = refusing.port();
  ASSERT_NE(port, 0);
  EXPECT_EQ(client.post("http://::1:" + std::to_string(port) + "/x", kForm, std::nullopt).error,
            "Post \"http://::1:" + std::to_string(port) +
                "/x\": dial tcp [::1]:" + std::to_string(port) + ": connect: connection refused");
}

TEST(Client, SendsHttpRequestsThroughTheProxy) {
  // The proxy answers itself; nothing goes to the documentation address in the URL.
  FakeController proxy("127.0.0.1", 0, Script{ok("via proxy")});
  Client client(withEnvironment(
      {{"HTTP_PROXY", "http://us%40er:s3cret@127.0.0.1:" + std::to_string(proxy.port())}}));
  const PostResult result =
      client.post("http://192.0.2.10:8000/instance/?hostname=a", kForm, std::nullopt);
  ASSERT_TRUE(result.reply) << result.error;
  EXPECT_EQ(result.reply->body, "via proxy");
  const std::vector<Request> seen = proxy.finish();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(
      seen[0].bytes,
      "POST http://192.0.2.10:8000/instance/?hostname=a HTTP/1.1\r\nHost: 192.0.2.10:8000\r\n" +
          ua() +
          "Content-Length: 0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
          "Proxy-Authorization: Basic dXNAZXI6czNjcmV0\r\nAccept-Encoding: gzip\r\n\r\n");
}

// The name of a proxy is looked up within the time allowed to open the connection, whatever the
// name servers' own timeouts.
TEST(Client, LooksUpNamesWithinTheDialTimeout) {
  testsupport::FakeDns silent({}, true);
  ASSERT_FALSE(silent.address().empty());
  ClientOptions options = withEnvironment({{"HTTP_PROXY", "http://proxy.corp:3128"}});
  options.dialTimeout = std::chrono::milliseconds(300);
  options.nameServers = silent.address();
  Client client(std::move(options));
  EXPECT_EQ(client.post("http://192.0.2.10:8000/x", kForm, std::nullopt).error,
            "Post \"http://192.0.2.10:8000/x\": proxyconnect tcp: dial tcp: lookup proxy.corp: "
            "i/o timeout");
}

TEST(Client, GivesUpOpeningAConnectionAfterTheDialTimeout) {
  SilentListener silent;
  ASSERT_TRUE(silent.fillQueue());
  ClientOptions options = withEnvironment({});
  options.dialTimeout = std::chrono::milliseconds(300);
  Client client(std::move(options));
  const std::string port = std::to_string(silent.port());
  EXPECT_EQ(
      client.post("http://127.0.0.1:" + port + "/x", kForm, std::nullopt).error,
      "Post \"http://127.0.0.1:" + port + "/x\": dial tcp 127.0.0.1:" + port + ": i/o timeout");
}

}  // namespace
}  // namespace http
