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

}  // namespace
}  // namespace http
