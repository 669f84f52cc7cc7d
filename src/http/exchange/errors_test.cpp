#include "http/exchange/errors.h"

#include <gtest/gtest.h>

namespace http {
namespace {

TEST(PostError, NamesTheUrlAndTheCause) {
  EXPECT_EQ(postError("http://<nil>:8000/policy/", "dial tcp: lookup <nil>: no such host"),
            "Post \"http://<nil>:8000/policy/\": dial tcp: lookup <nil>: no such host");
}

// A redirect's URL may carry user info: the error shows it as the trace does, "***", with the
// rest of the URL as it is. URLs without user info stay byte for byte.
TEST(PostError, ShowsUserInfoAsTheTraceDoes) {
  const struct {
    std::string_view url, shown;
  } cases[] = {
      {"https://user:pw@host/x?tok=abc", "https://***@host/x?tok=abc"},
      {"http://user@10.0.0.5:8000/policy/", "http://***@10.0.0.5:8000/policy/"},
      {"http://a@b@host/", "http://***@host/"},
      {"//user:pw@host/loop", "//***@host/loop"},
      {"http://127.0.0.1:8000/instance/?hostname=a%40b",
       "http://127.0.0.1:8000/instance/?hostname=a%40b"},
      {"http://host/x?mail=a@b", "http://host/x?mail=a@b"},
      {"/instance/loop?to=a@b", "/instance/loop?to=a@b"},
      {"http://2001:db8::1:8000/instance/?hostname=web1",
       "http://2001:db8::1:8000/instance/?hostname=web1"},
      {"http://u:p\"w@host/\x1b", "http://***@host/\\x1b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(postError(c.url, "cause"), "Post \"" + std::string(c.shown) + "\": cause") << c.url;
}

// Whatever a cause carries (a host decoded from a proxy setting, a system's message), the line
// stays one line and nothing in it acts on the terminal; causes of plain text stay as they are.
TEST(PostError, EscapesWhatTheCauseCarries) {
  using namespace std::literals;
  const struct {
    std::string_view cause, shown;
  } cases[] = {
      {"proxyconnect tcp: dial tcp: lookup a\0b: no such host"sv,
       "proxyconnect tcp: dial tcp: lookup a\\x00b: no such host"},
      {"lookup x\ny: no such host", "lookup x\\ny: no such host"},
      {"lookup \x1b[2J\t\r: no such host", "lookup \\x1b[2J\\t\\r: no such host"},
      {"lookup \xe2\x80\xae\xff: no such host", "lookup \\u202e\\xff: no such host"},
      {"invalid host \"a\\x00\": neither an IP address nor a DNS name",
       "invalid host \"a\\x00\": neither an IP address nor a DNS name"},
      {"dial tcp [::1]:8000: connect: connection refused",
       "dial tcp [::1]:8000: connect: connection refused"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(postError("http://192.0.2.10:8000/", c.cause),
              "Post \"http://192.0.2.10:8000/\": " + std::string(c.shown))
        << c.cause;
}

}  // namespace
}  // namespace http
