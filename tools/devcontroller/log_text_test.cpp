#include <gtest/gtest.h>

#include "log_text.h"

namespace devcontroller {
namespace {

TEST(EscapedForLog, ShowsPrintableAsciiAndEscapesEveryOtherByte) {
  const struct {
    std::string_view bytes, logged;
  } cases[] = {
      {"", ""},
      {"POST /instance/?hostname=web+01", "POST /instance/?hostname=web+01"},
      {"copies=3&freq=0+2+%2A", "copies=3&freq=0+2+%2A"},
      {"a\r\nb\t", R"(a\x0d\x0ab\x09)"},
      {std::string_view("\x00\x7f", 2), R"(\x00\x7f)"},
      {"\x1b[2J\x1b]0;title\a", R"(\x1b[2J\x1b]0;title\x07)"},
      // Bytes of 0x80 and above: C1 controls, right-to-left override, line separator, plain
      // UTF-8 and bytes that are no UTF-8 at all.
      {"\xc2\x9b"
       "31m",
       R"(\xc2\x9b31m)"},
      {"\x9b"
       "31m",
       R"(\x9b31m)"},
      {"/x\xe2\x80\xaegpj.exe", R"(/x\xe2\x80\xaegpj.exe)"},
      {"a\xe2\x80\xa8"
       "b",
       R"(a\xe2\x80\xa8b)"},
      {"h\xc3\xa9", R"(h\xc3\xa9)"},
      {"\xff\x80", R"(\xff\x80)"},
      // A backslash is doubled, so that a client's own "\x1b" text is not read as an escape.
      {R"(\x1b)", R"(\\x1b)"},
  };
  for (const auto& c : cases) EXPECT_EQ(escapedForLog(c.bytes), c.logged) << c.logged;
}

}  // namespace
}  // namespace devcontroller
