#include "http/url/host.h"

#include <gtest/gtest.h>

namespace http {
namespace {

TEST(ReadHostKind, AnAddressANameOrNeither) {
  const struct {
    std::string host;
    std::optional<HostKind> kind;  // nullopt: refused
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
      {"127.0.0.010", std::nullopt},
      {"127.1", std::nullopt},
      {"0x7f", std::nullopt},
      {"0x7f.0.0.1", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"192.0.2.10.", std::nullopt},
      {"256.1.1.1", std::nullopt},
      {"2130706433", std::nullopt},
      {"host.123", std::nullopt},
      {"host.0x1F", std::nullopt},
      {"host.0X", std::nullopt},
      // Nothing a name server could answer for.
      {"<nil>", HostKind::NoName},
      {"a..b", HostKind::NoName},
      {".example", HostKind::NoName},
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
    EXPECT_EQ(cause, kind ? "" : "neither an IP address nor a DNS name") << c.host;
  }
}

}  // namespace
}  // namespace http
