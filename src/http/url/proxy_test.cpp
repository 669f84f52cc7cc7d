#include "http/url/proxy.h"

#include <gtest/gtest.h>

#include <map>

#include "fake_environment.h"

namespace http {
namespace {

using testsupport::fakeEnvironment;

TEST(BypassesProxy, MatchesNoProxyEntries) {
  const struct {
    std::string_view noProxy;
    std::string_view host;
    std::uint16_t port;
    bool direct;
  } cases[] = {
      // Never through a proxy, whatever the list says.
      {"", "localhost", 8000, true},
      {"", "LocalHost.", 8000, true},
      {"", "ctl.localhost", 8000, true},
      {"", "ctl.localhost.", 8000, true},
      {"", "localhost.test", 8000, false},
      {"", "127.0.0.1", 8000, true},
      {"", "127.5.6.7", 8000, true},
      {"", "::1", 8000, true},
      {"", "::ffff:127.0.0.1", 8000, true},
      {"", "192.0.2.10", 8000, false},
      {"*", "192.0.2.10", 8000, true},
      {"other, *", "example.com", 80, true},
      // Addresses, with and without port.
      {"192.0.2.10", "192.0.2.10", 8000, true},
      {"192.0.2.11", "192.0.2.10", 8000, false},
      {"192.0.2.10:8000", "192.0.2.10", 8000, true},
      {"192.0.2.10:9000", "192.0.2.10", 8000, false},
      {"192.000.002.010", "192.0.2.10", 8000, false},  // not an address, and not a name
      {"2001:db8::1", "2001:db8::1", 8000, true},
      {"[2001:db8::1]:8000", "2001:db8::1", 8000, true},
      {"[2001:db8::1]:9000", "2001:db8::1", 8000, false},
      {"192.0.2.10", "::ffff:192.0.2.10", 8000, true},
      // Ranges.
      {"192.0.2.0/24", "192.0.2.10", 8000, true},
      {"192.0.2.0/25", "192.0.2.200", 8000, false},
      {"10.0.0.0/8, 192.0.0.0/22", "192.0.2.10", 8000, true},
      {"2001:db8::/32", "2001:db8::1", 8000, true},
      {"2001:db9::/32", "2001:db8::1", 8000, false},
      {"0.0.0.0/0", "198.51.100.1", 80, true},
      {"192.0.2.0/24", "example.com", 80, false},
      // Names and domain suffixes; all three forms cover the name and its subdomains.
      {"example.com", "example.com", 80, true},
      {"example.com", "www.example.com", 80, true},
      {"example.com", "badexample.com", 80, false},
      {".example.com", "example.com", 80, true},
      {".example.com", "a.b.example.com", 80, true},
      {"*.example.com", "www.example.com", 80, true},
      {"EXAMPLE.com", "www.Example.COM", 80, true},
      {"example.com:8080", "www.example.com", 8080, true},
      {"example.com:8080", "www.example.com", 80, false},
      {" , example.org , example.com ", "example.com", 443, true},
      {"com.example", "example.com", 80, false},
  };
  for (const auto& c : cases) {
    std::string cause;
    const std::optional<Host> host = readHost(c.host, cause);
    ASSERT_TRUE(host) << c.host << ": " << cause;
    EXPECT_EQ(bypassesProxy(c.noProxy, *host, c.port), c.direct)
        << "NO_PROXY=" << c.noProxy << " host=" << c.host << ":" << c.port;
  }
}

RequestUrl split(std::string_view text) {
  std::string cause;
  return splitRequestUrl(text, cause).value();
}

TEST(ProxyFor, ReadsTheVariablesOfTheScheme) {
  const struct {
    const char* name;
    std::map<std::string, std::string> environment;
    std::string_view url;
    std::string host;  // empty: direct
    std::uint16_t port;
    std::string authorization;
  } cases[] = {
      {"none set", {}, "http://192.0.2.10:8000/", "", 0, ""},
      {"upper case",
       {{"HTTP_PROXY", "http://10.1.2.3:3128"}},
       "http://192.0.2.10:8000/",
       "10.1.2.3",
       3128,
       ""},
      {"lower case when upper is empty",
       {{"HTTP_PROXY", ""}, {"http_proxy", "10.1.2.4:3128"}},
       "http://192.0.2.10:8000/",
       "10.1.2.4",
       3128,
       ""},
      {"upper case first",
       {{"HTTP_PROXY", "10.1.2.3:1"}, {"http_proxy", "10.1.2.4:2"}},
       "http://192.0.2.10:8000/",
       "10.1.2.3",
       1,
       ""},
      {"no port means 80",
       {{"HTTP_PROXY", "proxy.example"}},
       "http://192.0.2.10:8000/",
       "proxy.example",
       80,
       ""},
      {"a name that begins like an address",
       {{"HTTP_PROXY", "10.1.2.3.example:3128"}},
       "http://192.0.2.10:8000/",
       "10.1.2.3.example",
       3128,
       ""},
      {"https uses HTTPS_PROXY only",
       {{"HTTP_PROXY", "10.1.2.3:3128"}},
       "https://example.com/",
       "",
       0,
       ""},
      {"https",
       {{"https_proxy", "http://[2001:db8::9]:8080"}},
       "https://example.com/",
       "2001:db8::9",
       8080,
       ""},
      {"credentials, percent-decoded",
       {{"HTTP_PROXY", "http://us%40er:p%3Ass@10.1.2.3:3128"}},
       "http://192.0.2.10:8000/",
       "10.1.2.3",
       3128,
       "Basic dXNAZXI6cDpzcw=="},
      {"user without password",
       {{"HTTP_PROXY", "http://user@10.1.2.3:3128"}},
       "http://192.0.2.10:8000/",
       "10.1.2.3",
       3128,
       "Basic dXNlcjo="},
      {"NO_PROXY",
       {{"HTTP_PROXY", "10.1.2.3:3128"}, {"NO_PROXY", "192.0.2.0/24"}},
       "http://192.0.2.10:8000/",
       "",
       0,
       ""},
      {"no_proxy when NO_PROXY is empty",
       {{"HTTP_PROXY", "10.1.2.3:3128"}, {"NO_PROXY", ""}, {"no_proxy", "192.0.2.10"}},
       "http://192.0.2.10:8000/",
       "",
       0,
       ""},
      {"loopback", {{"HTTP_PROXY", "10.1.2.3:3128"}}, "http://127.0.0.1:8000/", "", 0, ""},
      {"a loopback name", {{"HTTP_PROXY", "10.1.2.3:3128"}}, "http://localhost.:8027/", "", 0, ""},
      {"a name under localhost",
       {{"HTTPS_PROXY", "10.1.2.3:3128"}},
       "https://ctl.localhost:8443/",
       "",
       0,
       ""},
  };
  for (const auto& c : cases) {
    const ProxyChoice choice = proxyFor(split(c.url), fakeEnvironment(c.environment));
    EXPECT_EQ(choice.cause, "") << c.name;
    if (c.host.empty()) {
      EXPECT_FALSE(choice.proxy) << c.name;
      continue;
    }
    ASSERT_TRUE(choice.proxy) << c.name;
    EXPECT_EQ(choice.proxy->host.text, c.host) << c.name;
    EXPECT_EQ(choice.proxy->port, c.port) << c.name;
    EXPECT_EQ(choice.proxy->authorization, c.authorization) << c.name;
  }
}

TEST(ProxyFor, RefusesUnusableSettingsWithoutShowingThem) {
  const struct {
    std::map<std::string, std::string> environment;
    std::string_view url;
    std::string cause;
  } cases[] = {
      {{{"HTTP_PROXY", "10.1.2.3:3128"}, {"REQUEST_METHOD", "GET"}},
       "http://192.0.2.10:8000/",
       "refusing to use the HTTP_PROXY setting when REQUEST_METHOD is set (CGI)"},
      {{{"http_proxy", "10.1.2.3:3128"}, {"REQUEST_METHOD", "POST"}},
       "http://192.0.2.10:8000/",
       "refusing to use the http_proxy setting when REQUEST_METHOD is set (CGI)"},
      {{{"HTTP_PROXY", "socks5://user:secret@10.1.2.3:1080"}},
       "http://192.0.2.10:8000/",
       "unsupported proxy scheme \"socks5\" in HTTP_PROXY"},
      {{{"HTTPS_PROXY", "http://user:secret@10.1.2.3:99999"}},
       "https://example.com/",
       "invalid port in the proxy URL in HTTPS_PROXY"},
      {{{"HTTP_PROXY", "http://user:se cret@10.1.2.3"}},
       "http://192.0.2.10:8000/",
       "invalid proxy URL in HTTP_PROXY"},
      // Read by the URL library as host 10.1.2.3 and path ".:3128": port 80 of another host.
      {{{"HTTP_PROXY", "10.1.2.3.:3128"}},
       "http://192.0.2.10:8000/",
       "invalid proxy URL in HTTP_PROXY"},
      // Numbers that are no address: refused before any lookup, the credentials unshown.
      {{{"HTTP_PROXY", "http://user:secret@127.1:3128"}},
       "http://192.0.2.10:8000/",
       "invalid host \"127.1\" in the proxy URL in HTTP_PROXY: neither an IP address nor a DNS "
       "name"},
      {{{"https_proxy", "010.1.2.3:3128"}},
       "https://example.com/",
       "invalid host \"010.1.2.3\" in the proxy URL in https_proxy: neither an IP address nor a "
       "DNS name"},
      {{{"HTTP_PROXY", "http://user:secret@.proxy.corp:3128"}},
       "http://192.0.2.10:8000/",
       "invalid host \".proxy.corp\" in the proxy URL in HTTP_PROXY: a DNS name with an empty "
       "label"},
      // Neither an address nor a name once decoded: no lookup could find it, so it is refused
      // before any connection, in the words a URL's host is refused in, and shown escaped.
      {{{"HTTP_PROXY", "http://user:secret@a%00b:3128"}},
       "http://192.0.2.10:8000/",
       "invalid host \"a\\x00b\" in the proxy URL in HTTP_PROXY: neither an IP address nor a DNS "
       "name"},
      {{{"HTTPS_PROXY", "%1b%5b2J%E2%80%AEproxy.corp:3128"}},
       "https://example.com/",
       "invalid host \"\\x1b[2J\\u202eproxy.corp\" in the proxy URL in HTTPS_PROXY: neither an IP "
       "address nor a DNS name"},
      {{{"http_proxy", "ex!ample.corp:3128"}},
       "http://192.0.2.10:8000/",
       "invalid host \"ex!ample.corp\" in the proxy URL in http_proxy: neither an IP address nor a "
       "DNS name"},
  };
  for (const auto& c : cases) {
    const ProxyChoice choice = proxyFor(split(c.url), fakeEnvironment(c.environment));
    EXPECT_FALSE(choice.proxy) << c.cause;
    EXPECT_EQ(choice.cause, c.cause);
  }
}

TEST(ProxyFor, CgiRefusalLeavesHttpsAndEmptySettingsAlone) {
  const ProxyChoice https =
      proxyFor(split("https://example.com/"),
               fakeEnvironment({{"HTTPS_PROXY", "10.1.2.3:3128"}, {"REQUEST_METHOD", "GET"}}));
  EXPECT_EQ(https.cause, "");
  EXPECT_TRUE(https.proxy);
  const ProxyChoice unset =
      proxyFor(split("http://192.0.2.10:8000/"), fakeEnvironment({{"REQUEST_METHOD", "GET"}}));
  EXPECT_EQ(unset.cause, "");
  EXPECT_FALSE(unset.proxy);
}

}  // namespace
}  // namespace http
