#include "http/errors.h"

#include <gtest/gtest.h>

namespace http {
namespace {

TEST(Quoted, EscapesQuotesBackslashesControlsAndInvalidUtf8) {
  const struct {
    std::string_view text;
    std::string_view expected;
  } cases[] = {
      {"http://192.0.2.10:8000/instance/?hostname=web+01",
       "\"http://192.0.2.10:8000/instance/?hostname=web+01\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"line\nfeed\ttab\r\x01\x7f", "\"line\\nfeed\\ttab\\r\\x01\\x7f\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"bad\xc3(", "\"bad\\xc3(\""},
      {"\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},  // an encoded surrogate is not valid UTF-8
      {"", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quoted(c.text), c.expected) << c.text;
}

TEST(PostError, NamesTheUrlAndTheCause) {
  EXPECT_EQ(postError("http://<nil>:8000/policy/", "dial tcp: lookup <nil>: no such host"),
            "Post \"http://<nil>:8000/policy/\": dial tcp: lookup <nil>: no such host");
}

}  // namespace
}  // namespace http
