#include "cli/ip_value.h"

#include <gtest/gtest.h>

#include <string>

namespace cli {
namespace {

// An address as typed on the command line: white space around it, Unicode's included, is
// dropped; the address itself is read by the one address reader (text/ip_address_test.cpp).
TEST(ParseIp, TrimsWhiteSpaceBeforeReading) {
  const struct {
    std::string_view text;
    std::string_view formatted;  // empty: refused
  } cases[] = {
      {"10.0.0.5", "10.0.0.5"},
      {" 10.0.0.5 ", "10.0.0.5"},
      {"\t10.0.0.5\n", "10.0.0.5"},
      {"\xc2\xa0"
       "10.0.0.5\xe3\x80\x80",
       "10.0.0.5"},
      {" 2001:DB8::1\t", "2001:db8::1"},
      {"", ""},
      {"   ", ""},
      {"1 .2.3.4", ""},
      {"::1 2", ""},
      {" 10.0.0.300 ", ""},
  };
  for (const auto& c : cases) {
    const std::optional<IpAddress> address = parseIp(c.text);
    EXPECT_EQ(address ? formatIp(*address) : "", c.formatted) << testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace cli
