/*
 * Pins the request heads byte for byte, so a changed order, a missing field or a lost line end
 * fails a test. The expected strings take their User-Agent line from userAgent() itself, and a
 * separate test checks the shape of that value.
 */
#include "http/exchange/request_head.h"

#include <gtest/gtest.h>

namespace http {
namespace {

TEST(UserAgent, IsTheProgramNameAndVersion) {
  const std::string_view agent = userAgent();
  ASSERT_TRUE(agent.starts_with("hov/")) << agent;
  // Some digit has to be there, so a build with an empty version fails here without the test
  // naming one.
  EXPECT_NE(agent.find_first_of("0123456789"), std::string_view::npos) << agent;
}

// The cases differ in what is optional: a length of 0, a length of 54 and none at all. The last
// one lists Referer, Proxy-Authorization, Content-Type and expects them back as Content-Type,
// Proxy-Authorization, Referer.
TEST(RequestHeadBytes, WritesFieldsInTheFixedOrder) {
  // The view is copied into a string so that it can be joined with `+`.
  const std::string ua = "User-Agent: " + std::string(userAgent()) + "\r\n";
  const struct {
    const char* name;
    RequestHead head;
    std::string expected;
  } cases[] = {
      {"instance request",
       {"POST",
        "/instance/?hostname=web+01",
        "192.0.2.10:8000",
        0,
        {{"Content-Type", "application/x-www-form-urlencoded"}}},
       "POST /instance/?hostname=web+01 HTTP/1.1\r\nHost: 192.0.2.10:8000\r\n" + ua +
           "Content-Length: 0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Accept-Encoding: gzip\r\n\r\n"},
      {"IPv6 host",
       {"POST", "/policy/", "[2001:db8::1]:8000", 54, {{"Content-Type", "x"}}},
       "POST /policy/ HTTP/1.1\r\nHost: [2001:db8::1]:8000\r\n" + ua +
           "Content-Length: 54\r\nContent-Type: x\r\nAccept-Encoding: gzip\r\n\r\n"},
      {"GET follow-up through a proxy: no Content-Length, own fields sorted by name",
       {"GET",
        "http://192.0.2.10:8000/next",
        "192.0.2.10:8000",
        std::nullopt,
        {{"Referer", "http://192.0.2.10:8000/instance/"},
         {"Proxy-Authorization", "Basic dTpw"},
         {"Content-Type", "application/x-www-form-urlencoded"}}},
       "GET http://192.0.2.10:8000/next HTTP/1.1\r\nHost: 192.0.2.10:8000\r\n" + ua +
           "Content-Type: application/x-www-form-urlencoded\r\n"
           "Proxy-Authorization: Basic dTpw\r\nReferer: http://192.0.2.10:8000/instance/\r\n"
           "Accept-Encoding: gzip\r\n\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(requestHeadBytes(c.head), c.expected) << c.name;
}

// With an empty authorization the field is left out entirely, not written with an empty value. The
// same host and port must appear in the request line and in Host, brackets included for IPv6.
TEST(ConnectHeadBytes, CarriesProxyAuthorizationOnlyWhenGiven) {
  const std::string ua = "User-Agent: " + std::string(userAgent()) + "\r\n";
  EXPECT_EQ(connectHeadBytes("example.com:443", ""),
            "CONNECT example.com:443 HTTP/1.1\r\nHost: example.com:443\r\n" + ua + "\r\n");
  EXPECT_EQ(connectHeadBytes("[2001:db8::1]:443", "Basic dTpw"),
            "CONNECT [2001:db8::1]:443 HTTP/1.1\r\nHost: [2001:db8::1]:443\r\n" + ua +
                "Proxy-Authorization: Basic dTpw\r\n\r\n");
}

}  // namespace
}  // namespace http
