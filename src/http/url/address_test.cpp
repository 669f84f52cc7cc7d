#include "http/url/address.h"

#include <gtest/gtest.h>

namespace http {
namespace {

// The platform's readers differ at the edges (Winsock's takes a port after an IPv4 address,
// some take shortened or zero-padded forms); these texts are names on every system.
TEST(HostAddress, ReadsAddressesInTheFamilyTheyAreWrittenIn) {
  const struct {
    std::string_view host;
    std::string_view address;  // empty: not an address
  } cases[] = {
      {"192.0.2.10", "192.0.2.10"},
      {"2001:DB8::1", "2001:db8::1"},
      {"::ffff:192.0.2.10", "::ffff:192.0.2.10"},
      {"::1", "::1"},
      {"192.0.2.10:9000", ""},
      {"192.0.2.010", ""},
      {"192.0.2", ""},
      {"0x7f.0.0.1", ""},
      {"fe80::1%1", ""},
      {"[::1]", ""},
      {" 192.0.2.10", ""},
      {"example.com", ""},
  };
  for (const auto& c : cases) {
    const std::optional<boost::asio::ip::address> address = hostAddress(c.host);
    EXPECT_EQ(address ? address->to_string() : "", c.address) << c.host;
  }
}

}  // namespace
}  // namespace http
