#include "http/trace/trace.h"
#include "http/url/url.h"

#include <gtest/gtest.h>

#include <vector>

#include "http/trace/trace_connect.h"
#include "http/trace/trace_exchange.h"

namespace http {
namespace {

using namespace std::chrono_literals;

struct Captured {
  std::vector<std::string> lines;
  Trace trace(int level) {
    return Trace(level, [this](std::string_view line) { lines.emplace_back(line); });
  }
};

TEST(Trace, LinesStartWithTheProgramNameAndEndWithALineFeed) {
  Captured captured;
  captured.trace(1).line("connected");
  captured.trace(0).line("not traced");
  Trace().line("no sink");
  EXPECT_EQ(captured.lines, std::vector<std::string>{"hov: connected\n"});
}

TEST(Trace, ServerTextIsEscapedOnlyWhenItNeedsIt) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"nginx/1.22.1", "nginx/1.22.1"},
      {"Service Unavailable", "Service Unavailable"},
      {"ok\rFAKE", "\"ok\\rFAKE\""},
      {"\x1b]0;title\a", "\"\\x1b]0;title\\a\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"\xff", "\"\\xff\""},
      {"\xe2\x80\xae"
       "evil",
       "\"\\u202eevil\""},
  };
  for (const auto& c : cases) EXPECT_EQ(traceText(c.text), c.shown) << c.shown;
}

TEST(Trace, LongTextIsShownWithinItsBound) {
  EXPECT_EQ(traceTextWithin("abc", 3), "abc");
  EXPECT_EQ(traceTextWithin("ab\x1b"
                            "cd",
                            3),
            "\"ab\\x1b\"\xe2\x80\xa6 (2 more bytes)");
  EXPECT_EQ(traceTextWithin("a\xc3\xa9", 2), "a\xe2\x80\xa6 (2 more bytes)");
}

TEST(Trace, SecretsAreHidden) {
  const struct {
    std::string shown, expected;
  } cases[] = {
      {withoutUserInfo("http://user:secret@10.0.0.1:3128"), "http://***@10.0.0.1:3128"},
      {withoutUserInfo("http://user@host/path?q=a@b"), "http://***@host/path?q=a@b"},
      {withoutUserInfo("http://host/path?mail=a@b"), "http://host/path?mail=a@b"},
      {withoutUserInfo("http://127.0.0.1:8000/instance/"), "http://127.0.0.1:8000/instance/"},
      {withoutUserInfo("//user:pw@host/x?tok=1"), "//***@host/x?tok=1"},
      {withoutUserInfo("//user:pw@host/x?next=http://a/"), "//***@host/x?next=http://a/"},
      {withoutUserInfo("/path?to=a@b"), "/path?to=a@b"},
      {traceField("Location", "https://user:pw@host/x?tok=1"),
       "Location: https://***@host/x?tok=1"},
      {traceField("location", "//user:pw@host/"), "location: //***@host/"},
      {traceField("Location", "/moved?x=a@b"), "Location: /moved?x=a@b"},
      {traceField("Proxy-Authorization", "Basic dXNlcjpzZWNyZXQ="), "Proxy-Authorization: ***"},
      {traceField("authorization", "Bearer abc"), "authorization: ***"},
      {traceField("Content-Type", "text/plain"), "Content-Type: text/plain"},
      {traceField("X-Evil", "a\x1b[2Jb"), "X-Evil: \"a\\x1b[2Jb\""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected);
}

TEST(Trace, BodiesAndDurations) {
  EXPECT_EQ(traceBody("ok\n"), "body (3 bytes): \"ok\\n\"");
  EXPECT_EQ(traceBody(""), "body (0 bytes): \"\"");
  const std::string big(3000, 'a');
  EXPECT_EQ(traceBody(big),
            "body (3000 bytes, the first 2048): \"" + std::string(2048, 'a') + "\"");
  EXPECT_EQ(traceDuration(400us), "0.4 ms");
  EXPECT_EQ(traceDuration(12ms), "12 ms");
  EXPECT_EQ(traceDuration(1420ms), "1.42 s");
}

TEST(Trace, RequestsShowTheirLineAndAtLevelTwoTheirFieldsWithoutSecrets) {
  const std::string request =
      "POST http://10.0.0.5:8000/policy/ HTTP/1.1\r\nHost: 10.0.0.5:8000\r\n"
      "Content-Length: 8\r\nProxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"
      "Authorization: Bearer t0ken\r\n\r\ncopies=1";
  Captured steps;
  traceRequest(steps.trace(1), request);
  EXPECT_EQ(steps.lines,
            std::vector<std::string>{"hov: > POST http://10.0.0.5:8000/policy/ HTTP/1.1\n"});
  Captured details;
  traceRequest(details.trace(2), request);
  EXPECT_EQ(details.lines,
            std::vector<std::string>{// in one write
                                     "hov: > POST http://10.0.0.5:8000/policy/ HTTP/1.1\n"
                                     "hov: > Host: 10.0.0.5:8000\n"
                                     "hov: > Content-Length: 8\n"
                                     "hov: > Proxy-Authorization: ***\n"
                                     "hov: > Authorization: ***\n"
                                     "hov: > body (8 bytes): \"copies=1\"\n"});
}

TEST(Trace, RepliesShowTheirStatusAndAtLevelTwoFieldsAndBody) {
  ReadReply reply;
  reply.status = 503;
  reply.reason = "Busy\x1b[31m";
  reply.fields = {{"Retry-After", "1"}, {"Set\x07", "x"}};
  reply.body = "try later\r\n";
  Captured steps;
  traceReply(steps.trace(1), reply, 12ms);
  EXPECT_EQ(steps.lines, std::vector<std::string>{"hov: < 503 \"Busy\\x1b[31m\" in 12 ms\n"});
  Captured details;
  traceReply(details.trace(2), reply, 12ms);
  EXPECT_EQ(details.lines,
            std::vector<std::string>{// in one write
                                     "hov: < 503 \"Busy\\x1b[31m\" in 12 ms\n"
                                     "hov: < Retry-After: 1\n"
                                     "hov: < \"Set\\a\": x\n"
                                     "hov: < body (11 bytes): \"try later\\r\\n\"\n"});
}

// What the reply reader left out of a long reason phrase, of long fields and of many fields,
// the trace says; the length of a hidden value it does not.
TEST(Trace, RepliesSayWhatWasLeftOut) {
  ReadReply reply;
  reply.status = 200;
  reply.reason = "O";
  reply.reasonLeftOut = 1;
  reply.fields = {{"X-Long", "vvv", 5000}, {"Authorization", "Bas", 40}};
  reply.fieldsLeftOut = 2500000;
  Captured details;
  traceReply(details.trace(2), reply, 12ms);
  EXPECT_EQ(details.lines,
            std::vector<std::string>{"hov: < 200 O\xe2\x80\xa6 (1 more byte) in 12 ms\n"
                                     "hov: < X-Long: vvv\xe2\x80\xa6 (5000 more bytes)\n"
                                     "hov: < Authorization: ***\n"
                                     "hov: < \xe2\x80\xa6 (2500000 more fields)\n"
                                     "hov: < body (0 bytes): \"\"\n"});
}

TEST(Trace, ProxyChoiceNeverShowsTheSetting) {
  ProxyChoice via;
  via.proxy.emplace();
  via.proxy->host.text = "10.0.0.1";
  via.proxy->port = 3128;
  via.proxy->authorization = "Basic dXNlcjpzZWNyZXQ=";
  via.reason = "from HTTP_PROXY";
  ProxyChoice direct;
  direct.reason = "localhost and loopback addresses are reached directly";
  Captured captured;
  traceProxy(captured.trace(1), "http://10.0.0.5:8000/policy/", via);
  traceProxy(captured.trace(1), "http://127.0.0.1:8000/policy/", direct);
  EXPECT_EQ(captured.lines,
            (std::vector<std::string>{
                "hov: proxy http://***@10.0.0.1:3128 for http://10.0.0.5:8000/policy/: from "
                "HTTP_PROXY\n",
                "hov: no proxy for http://127.0.0.1:8000/policy/: localhost and loopback "
                "addresses are reached directly\n",
            }));
}

TEST(Trace, ConnectAttemptsAreShownOnlyForSeveralAddresses) {
  using Kind = ConnectAttemptEvent::Kind;
  const boost::asio::ip::tcp::endpoint v6(boost::asio::ip::make_address("::1"), 8000);
  const boost::asio::ip::tcp::endpoint v4(boost::asio::ip::make_address("127.0.0.1"), 8000);
  const boost::system::error_code refused = boost::asio::error::connection_refused;
  const boost::system::error_code noDescriptors = boost::asio::error::no_descriptors;
  const boost::system::error_code none;
  Captured captured;
  for (const ConnectAttemptEvent& event : {
           ConnectAttemptEvent{Kind::Started, v6, 1, 2, 0ms, none, 0},
           ConnectAttemptEvent{Kind::Started, v4, 2, 2, 250ms, none, 0},
           ConnectAttemptEvent{Kind::Failed, v6, 1, 2, 300ms, refused, 0},
           ConnectAttemptEvent{Kind::Connected, v4, 2, 3, 1420ms, none, 2},
           ConnectAttemptEvent{Kind::Connected, v4, 1, 2, 400us, none, 0},
           ConnectAttemptEvent{Kind::NoDescriptor, v4, 3, 21, 500ms, noDescriptors, 0},
           ConnectAttemptEvent{Kind::GivenUp, v6, 1, 21, 500ms, none, 0},
           ConnectAttemptEvent{Kind::Started, v4, 1, 1, 0ms, none, 0},
           ConnectAttemptEvent{Kind::Failed, v4, 1, 1, 1ms, refused, 0},
       })
    traceConnectAttempt(captured.trace(1), event);
  traceConnectAttempt(captured.trace(0),
                      ConnectAttemptEvent{Kind::Started, v6, 1, 2, 0ms, none, 0});
  EXPECT_EQ(captured.lines,
            (std::vector<std::string>{
                "hov: trying [::1]:8000 (address 1 of 2)\n",
                "hov: trying 127.0.0.1:8000 (address 2 of 2) after 250 ms\n",
                "hov: [::1]:8000 (address 1 of 2) failed after 300 ms: connect: connection "
                "refused\n",
                "hov: 127.0.0.1:8000 (address 2 of 3) won after 1.42 s, 2 other attempts closed\n",
                "hov: 127.0.0.1:8000 (address 1 of 2) won after 0.4 ms\n",
                "hov: 127.0.0.1:8000 (address 3 of 21) waits for a free descriptor: too many "
                "open files\n",
                "hov: [::1]:8000 (address 1 of 21) closed unanswered after 500 ms to make room "
                "for the next address\n",
            }));
}

}  // namespace
}  // namespace http
