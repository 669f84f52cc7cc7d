#include "http/url/url.h"

#include <gtest/gtest.h>

namespace http {
namespace {

TEST(SplitRequestUrl, FindsHostPortAuthorityAndTarget) {
  const struct {
    std::string_view url;
    bool https;
    std::string_view host;
    std::uint16_t port;
    std::string_view authority;
    std::string_view target;
  } cases[] = {
      {"http://192.0.2.10:8000/instance/?hostname=web+01", false, "192.0.2.10", 8000,
       "192.0.2.10:8000", "/instance/?hostname=web+01"},
      // An unbracketed IPv6 address: the port follows the last colon, and the Host field
      // brackets the address.
      {"http://2001:db8::1:8000/policy/", false, "2001:db8::1", 8000, "[2001:db8::1]:8000",
       "/policy/"},
      {"http://::1:8000/", false, "::1", 8000, "[::1]:8000", "/"},
      {"http://::1:/", false, "::1", 80, "[::1]", "/"},
      {"http://u@2001:db8::1:8000", false, "2001:db8::1", 8000, "[2001:db8::1]:8000", "/"},
      {"http://[2001:db8::1]:8000/x", false, "2001:db8::1", 8000, "[2001:db8::1]:8000", "/x"},
      {"https://[::1]/x", true, "::1", 443, "[::1]", "/x"},
      {"HTTPS://Example.COM", true, "Example.COM", 443, "Example.COM", "/"},
      {"http://example.com?q=1#frag", false, "example.com", 80, "example.com", "/?q=1"},
      {"http://user:pw@example.com:8080/a#b", false, "example.com", 8080, "example.com:8080", "/a"},
      {"http://<nil>:8000/instance/?hostname=", false, "<nil>", 8000, "<nil>:8000",
       "/instance/?hostname="},
  };
  for (const auto& c : cases) {
    std::string cause;
    const std::optional<RequestUrl> url = splitRequestUrl(c.url, cause);
    ASSERT_TRUE(url) << c.url << ": " << cause;
    EXPECT_EQ(url->https, c.https) << c.url;
    EXPECT_EQ(url->host.text, c.host) << c.url;
    EXPECT_EQ(url->port, c.port) << c.url;
    EXPECT_EQ(url->authority, c.authority) << c.url;
    EXPECT_EQ(url->target, c.target) << c.url;
  }
}

TEST(SplitRequestUrl, RefusesWhatCannotBeRequested) {
  const struct {
    std::string_view url;
    std::string_view cause;
  } cases[] = {
      {"ftp://example.com/", "unsupported protocol scheme \"ftp\""},
      {"example.com/x", "unsupported protocol scheme \"\""},
      {"http:///path", "no Host in request URL"},
      {"http://:8000/", "no Host in request URL"},
      {"http://example.com:http/", "invalid port \":http\" after host"},
      {"http://example.com:65536/", "invalid port \":65536\" after host"},
      {"http://[::1/", "missing ']' in host"},
      {"http://example.com/a b", "URL contains a blank or a control character"},
      {"http://example.com/a\r\nX-Injected: 1", "URL contains a blank or a control character"},
      // Refused before any lookup: the C library would dial 127.0.0.8 for the first.
      {"https://127.0.0.010:8443/",
       "invalid host \"127.0.0.010\": neither an IP address nor a DNS name"},
      {"http://127.1:8000/", "invalid host \"127.1\": neither an IP address nor a DNS name"},
      {"http://u:pw@0x7f.0.0.1/",
       "invalid host \"0x7f.0.0.1\": neither an IP address nor a DNS name"},
      {"http://[127.1]:8000/", "invalid host \"127.1\": neither an IP address nor a DNS name"},
      {"http://files.8000:8000/",
       "invalid host \"files.8000\": neither an IP address nor a DNS name"},
      // Refused before any connection, also through a proxy: a TLS library takes a leading
      // dot for "any name under it".
      {"https://.test/", "invalid host \".test\": a DNS name with an empty label"},
      {"http://u:pw@a..b:8000/", "invalid host \"a..b\": a DNS name with an empty label"},
      {"https://www.example.test../",
       "invalid host \"www.example.test..\": a DNS name with an "
       "empty label"},
  };
  for (const auto& c : cases) {
    std::string cause;
    EXPECT_FALSE(splitRequestUrl(c.url, cause)) << c.url;
    EXPECT_EQ(cause, c.cause) << c.url;
  }
}

TEST(SplitRequestUrl, ReadsWhatTheHostNames) {
  const struct {
    std::string_view url;
    HostKind kind;
  } cases[] = {
      {"http://192.0.2.10:8000/", HostKind::Address},
      {"https://[2001:db8::1]/", HostKind::Address},
      {"https://192.0.2.10.example/", HostKind::Name},
      {"https://www.example.test.:8443/", HostKind::Name},
      {"http://localhost.:8027/", HostKind::Name},
      {"http://<nil>:8000/instance/", HostKind::NoName},
  };
  for (const auto& c : cases) {
    std::string cause;
    const std::optional<RequestUrl> url = splitRequestUrl(c.url, cause);
    ASSERT_TRUE(url) << c.url << ": " << cause;
    EXPECT_EQ(url->host.kind, c.kind) << c.url;
  }
}

TEST(HostPort, BracketsIpv6Only) {
  EXPECT_EQ(hostPort("192.0.2.10", 8000), "192.0.2.10:8000");
  EXPECT_EQ(hostPort("2001:db8::1", 8000), "[2001:db8::1]:8000");
  EXPECT_EQ(hostPort("example.com", 443), "example.com:443");
}

RequestUrl split(std::string_view text) {
  std::string cause;
  return splitRequestUrl(text, cause).value();
}

TEST(AbsoluteTarget, KeepsTheAuthorityBracketsIpv6AndDropsUserInfoAndFragment) {
  const struct {
    std::string_view url;
    std::string_view expected;
  } cases[] = {
      {"http://192.0.2.10:8000/instance/?hostname=a",
       "http://192.0.2.10:8000/instance/?hostname=a"},
      {"http://2001:db8::1:8000/policy/", "http://[2001:db8::1]:8000/policy/"},
      {"https://[::1]/x", "https://[::1]/x"},
      {"http://example.com?x", "http://example.com/?x"},
      {"http://u:p@example.com:8000/a?b#c", "http://example.com:8000/a?b"},
      {"http://example.com/a@b", "http://example.com/a@b"},
  };
  for (const auto& c : cases) EXPECT_EQ(absoluteTarget(split(c.url)), c.expected) << c.url;
}

TEST(ResolveLocation, ResolvesAgainstTheRedirectedRequest) {
  const struct {
    std::string_view base;
    std::string_view location;
    std::string_view expected;
  } cases[] = {
      {"http://192.0.2.10:8000/instance/?hostname=a", "/next", "http://192.0.2.10:8000/next"},
      {"http://192.0.2.10:8000/instance/?hostname=a", "next?x=1",
       "http://192.0.2.10:8000/instance/next?x=1"},
      {"http://192.0.2.10:8000/a/b/c", "../d", "http://192.0.2.10:8000/a/d"},
      {"http://192.0.2.10:8000/a", "?q", "http://192.0.2.10:8000/a?q"},
      {"http://192.0.2.10:8000/a", "//example.com/x", "http://example.com/x"},
      {"http://192.0.2.10:8000/a", "https://example.com/secure", "https://example.com/secure"},
      {"http://2001:db8::1:8000/instance/", "/policy/", "http://[2001:db8::1]:8000/policy/"},
      {"http://example.com/a", "b#frag", "http://example.com/b#frag"},
      // A name that begins like an IPv4 address, as a Location and as the base.
      {"http://192.0.2.10:8000/instance/", "http://192.0.2.10.example:8000/next",
       "http://192.0.2.10.example:8000/next"},
      {"http://192.0.2.10.example:8000/next", "/policy/", "http://192.0.2.10.example:8000/policy/"},
      {"http://192.0.2.10:8000/a", "//10.0.0.1.example/b", "http://10.0.0.1.example/b"},
      {"http://192.0.2.10.example:8000/a", "//other.example/b", "http://other.example/b"},
      {"http://192.0.2.10.example:8000/a/b", "../c?d", "http://192.0.2.10.example:8000/c?d"},
  };
  for (const auto& c : cases) {
    std::string cause;
    const std::optional<std::string> resolved = resolveLocation(split(c.base), c.location, cause);
    ASSERT_TRUE(resolved) << c.location << ": " << cause;
    EXPECT_EQ(*resolved, c.expected) << c.base << " + " << c.location;
  }
}

// A Location with a scheme but no authority keeps no host from the base, whatever its path
// becomes once dot segments go: there is nothing to connect to, and the follow-up fails before
// any request is sent.
TEST(ResolveLocation, WithoutAHostTheFollowUpCannotBeSent) {
  const struct {
    std::string_view base;
    std::string_view location;
  } cases[] = {
      {"http://191.0.4.10:8000/in../stance/", "https:p:/.././.c/."},
      {"http://192.0.2.10:8000/a", "https:/next"},
      {"http://192.0.2.10:8000/a", "http:next"},
  };
  for (const auto& c : cases) {
    std::string cause;
    const std::optional<std::string> resolved = resolveLocation(split(c.base), c.location, cause);
    ASSERT_TRUE(resolved) << c.location << ": " << cause;
    EXPECT_EQ(splitRequestUrl(*resolved, cause), std::nullopt) << *resolved;
    EXPECT_EQ(cause, "unsupported protocol scheme \"\"") << *resolved;
  }
}

TEST(ResolveLocation, DescribesAValueThatDoesNotParse) {
  const struct {
    std::string_view location;
    std::string_view cause;
  } cases[] = {
      {"http://exa mple.com/",
       "failed to parse Location header \"http://exa mple.com/\": invalid character \" \" in URL"},
      {"/%zz", "failed to parse Location header \"/%zz\": invalid URL escape \"%zz\""},
      {"/a\"b", "failed to parse Location header \"/a\\\"b\": invalid character \"\\\"\" in URL"},
      {"http://[::1/", "failed to parse Location header \"http://[::1/\": malformed URL"},
      // Hosts that are neither a whole IPv4 address nor a name, and a port with a letter. The
      // URL library alone would read the first as 192.0.2.10 with the path "./next", which
      // would send the follow-up to the host "192.0.2.10next".
      {"http://192.0.2.10./next",
       "failed to parse Location header \"http://192.0.2.10./next\": malformed URL"},
      {"http://1.2.3.4.5/next",
       "failed to parse Location header \"http://1.2.3.4.5/next\": malformed URL"},
      {"http://192.0.2.10:80x/next",
       "failed to parse Location header \"http://192.0.2.10:80x/next\": malformed URL"},
      // User info stays unshown, and so does a fault inside it.
      {"http://admin:s3cret@host:8000/x y",
       "failed to parse Location header \"http://***@host:8000/x y\": invalid character \" \" "
       "in URL"},
      {"//admin:s%zzret@host/", "failed to parse Location header \"//***@host/\": malformed URL"},
  };
  for (const auto& c : cases) {
    std::string cause;
    EXPECT_FALSE(resolveLocation(split("http://192.0.2.10:8000/"), c.location, cause));
    EXPECT_EQ(cause, c.cause);
  }
}

}  // namespace
}  // namespace http
