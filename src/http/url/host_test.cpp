#include "http/url/host.h"

#include <gtest/gtest.h>

namespace http {
namespace {

constexpr std::string_view kNumber = "neither an IP address nor a DNS name";
constexpr std::string_view kEmptyLabel = "a DNS name with an empty label";

TEST(ReadHostKind, AnAddressANameOrNeither) {
  const struct {
    std::string host;
    std::optional<HostKind> kind;  // nullopt: refused with the cause
    std::string_view cause = {};
  } cases[] = {
      {"192.0.2.10", HostKind::Address},
      {"2001:db8::1", HostKind::Address},
      {"::ffff:192.0.2.10", HostKind::Address},
      {"example.com", HostKind::Name},
      {"Example.COM.", HostKind::Name},
      {"proxy.corp", HostKind::Name},
      {"192.0.2.10.example", HostKind::Name},  // begins like an address, ends as a name
      {"_srv.host-1.test", HostKind::Name},
      {"a.0x7g", HostKind::Name},  // hex digits only after "0x" make a number
      {std::string(63, 'a') + ".test", HostKind::Name},
      // Numbers that are not a dotted-quad address: other readers disagree on what they are.
      {"127.0.0.010", std::nullopt, kNumber},
      {"127.1", std::nullopt, kNumber},
      {"0x7f", std::nullopt, kNumber},
      {"0x7f.0.0.1", std::nullopt, kNumber},
      {"1.2.3.4.5", std::nullopt, kNumber},
      {"192.0.2.10.", std::nullopt, kNumber},
      {"256.1.1.1", std::nullopt, kNumber},
      {"2130706433", std::nullopt, kNumber},
      {"host.123", std::nullopt, kNumber},
      {"host.0x1F", std::nullopt, kNumber},
      {"host.0X", std::nullopt, kNumber},
      // An empty label: a TLS library reads a leading dot as "any name under it".
      {".example", std::nullopt, kEmptyLabel},
      {".test.", std::nullopt, kEmptyLabel},
      {"a..b", std::nullopt, kEmptyLabel},
      {"a..", std::nullopt, kEmptyLabel},
      {".", std::nullopt, kEmptyLabel},
      {"..", std::nullopt, kEmptyLabel},
      {"1..2", std::nullopt, kEmptyLabel},
      // Nothing a name server could answer for.
      {"<nil>", HostKind::NoName},
      {"ex!ample.com", HostKind::NoName},
      {"2001:db8::1:8000:1:2:3:4", HostKind::NoName},
      {std::string(64, 'a') + ".test", HostKind::NoName},
      {std::string(254, 'a'), HostKind::NoName},
      {"", HostKind::NoName},
  };
  for (const auto& c : cases) {
    std::string cause;
    const std::optional<HostKind> kind = readHostKind(c.host, cause);
    EXPECT_EQ(kind, c.kind) << c.host;
    EXPECT_EQ(cause, c.cause) << c.host;
  }
}

// What the rest of the client takes from one reading: the address to dial, whether the host
// is loopback (never proxied; a loopback name is never looked up), and the name a certificate
// must hold.
TEST(ReadHost, KeepsWhatTheConnectionAndTheCertificateCheckNeed) {
  const struct {
    std::string_view text;
    HostKind kind;
    std::string_view address;  // empty: none
    bool loopbackName, loopback;
    std::string_view certificateName;
  } cases[] = {
      {"192.0.2.10", HostKind::Address, "192.0.2.10", false, false, "192.0.2.10"},
      {"::ffff:192.0.2.10", HostKind::Address, "::ffff:192.0.2.10", false, false,
       "::ffff:192.0.2.10"},
      {"127.0.0.2", HostKind::Address, "127.0.0.2", false, true, "127.0.0.2"},
      {"::1", HostKind::Address, "::1", false, true, "::1"},
      {"::ffff:127.0.0.1", HostKind::Address, "::ffff:127.0.0.1", false, true, "::ffff:127.0.0.1"},
      {"www.example.test", HostKind::Name, "", false, false, "www.example.test"},
      {"www.example.test.", HostKind::Name, "", false, false, "www.example.test"},
      {"localhost", HostKind::Name, "", true, true, "localhost"},
      {"LocalHost.", HostKind::Name, "", true, true, "LocalHost"},
      {"ctl.localhost", HostKind::Name, "", true, true, "ctl.localhost"},
      {"a.b.localhost.", HostKind::Name, "", true, true, "a.b.localhost"},
      {"localhost.test", HostKind::Name, "", false, false, "localhost.test"},
      {"mylocalhost", HostKind::Name, "", false, false, "mylocalhost"},
      {"<nil>", HostKind::NoName, "", false, false, "<nil>"},
  };
  for (const auto& c : cases) {
    std::string cause;
    const std::optional<Host> host = readHost(c.text, cause);
    ASSERT_TRUE(host) << c.text << ": " << cause;
    EXPECT_EQ(host->text, c.text);
    EXPECT_EQ(host->kind, c.kind) << c.text;
    EXPECT_EQ(host->address ? host->address->to_string() : "", c.address) << c.text;
    EXPECT_EQ(host->loopbackName, c.loopbackName) << c.text;
    EXPECT_EQ(host->loopback(), c.loopback) << c.text;
    EXPECT_EQ(host->certificateName(), c.certificateName) << c.text;
  }
  std::string cause;
  EXPECT_FALSE(readHost(".localhost", cause));
  EXPECT_EQ(cause, kEmptyLabel);
}

}  // namespace
}  // namespace http
