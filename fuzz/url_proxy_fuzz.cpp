// Request URLs, Location resolution, and the proxy settings of the environment (HTTP_PROXY,
// HTTPS_PROXY, NO_PROXY, REQUEST_METHOD and the lower-case forms).
//
// Input: fields separated by NUL bytes, missing ones unset:
//   request URL, Location value, HTTP_PROXY, HTTPS_PROXY, NO_PROXY, REQUEST_METHOD,
//   http_proxy, no_proxy
//
// Checks, besides the sanitizers:
// - a URL that splits gives a host, a port and a target that can go into a request head, and
//   its absolute form splits back into the same parts;
// - a resolved Location that can be followed (it splits into a request URL) is absolute:
//   resolving it again changes nothing (or is refused); a refused one names the value in its
//   cause;
// - a chosen proxy has a host and a port, its host an address or a name (a text that is neither
//   is refused before any connection), is never used for a loopback destination or one that
//   NO_PROXY names, and no cause depends on the user info of a proxy setting;
// - adding entries to NO_PROXY never takes a destination off the list, and letter case of the
//   host does not matter.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/url/proxy.h"
#include "http/url/url.h"
#include "nul_split.h"
#include "text/quote.h"

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "fuzz check failed: %s\n", message.c_str());
  std::abort();
}

constexpr const char* kVariables[] = {"HTTP_PROXY",     "HTTPS_PROXY", "NO_PROXY",
                                      "REQUEST_METHOD", "http_proxy",  "no_proxy"};

bool fitsRequestHead(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  return true;
}

std::string upperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

void checkSplit(const http::RequestUrl& url) {
  if (url.host.text.empty() || url.port == 0) fail("a split URL has no host or port");
  if (url.target.empty() || url.target.front() != '/')
    fail("a request target does not start with /");
  if (!fitsRequestHead(url.authority) || !fitsRequestHead(url.target))
    fail("a split URL would put a blank or control character into the request head");
  // A host with a bracket of its own (http://a:1]b:80/) is taken as written; bracketing it
  // for the absolute form cannot give it back. No URL the program builds or resolves has one.
  if (url.host.text.find_first_of("[]") != std::string::npos) return;
  std::string cause;
  const std::optional<http::RequestUrl> again =
      http::splitRequestUrl(http::absoluteTarget(url), cause);
  if (!again || again->https != url.https || again->host.text != url.host.text ||
      again->port != url.port || again->target != url.target)
    fail("the absolute form of a URL does not split back into the same parts: " +
         http::absoluteTarget(url));
}

void checkLocation(const http::RequestUrl& base, const std::string& location) {
  std::string cause;
  const std::optional<std::string> resolved = http::resolveLocation(base, location, cause);
  if (!resolved) {
    // The value is shown as written but for its user info, which is never shown.
    const std::string expected =
        "failed to parse Location header " + text::quote(http::withoutUserInfo(location)) + ": ";
    if (cause.compare(0, expected.size(), expected) != 0)
      fail("unexpected Location cause: " + cause);
    return;
  }
  // A resolved Location without a host ("https:p:/.././.c/." gives a path and no authority)
  // cannot be followed: the follow-up fails on splitting, before any request, and its path is
  // of no consequence (the URL library may even remove its dot segments differently the second
  // time).
  std::string againCause;
  const std::optional<http::RequestUrl> next = http::splitRequestUrl(*resolved, againCause);
  if (!next) return;
  if (http::absoluteTarget(*next).find('#') != std::string::npos)
    fail("a Referer kept its fragment");
  // A resolved Location may be refused in its turn: removing dot segments can leave "//" after
  // the scheme ("x:.///127.0.0.1y" gives "x://127.0.0.1y"), whose new host the URL library
  // misreads. Resolved again, it must not change.
  const std::optional<std::string> again = http::resolveLocation(base, *resolved, againCause);
  if (again && again != resolved) fail("resolving a resolved Location changed it: " + *resolved);
}

// The setting with every letter and digit of its user info ("user:secret" in
// http://user:secret@proxy:3128) changed to another of the same kind (a hexadecimal digit to
// a hexadecimal digit, so escapes stay escapes); nothing when it has no user info.
std::optional<std::string> otherUserInfo(std::string setting) {
  const std::size_t scheme = setting.find("://");
  const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  // The user info ends at the last "@" of the authority, which ends at "/", "?" or "#".
  const std::size_t authorityEnd = std::min(setting.find_first_of("/?#", start), setting.size());
  const std::size_t at = setting.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
  if (at == std::string::npos || at <= start) return std::nullopt;
  const auto rotate = [](char c, char first, char last) {
    return c == last ? first : static_cast<char>(c + 1);
  };
  for (std::size_t i = start; i < at; ++i) {
    char& c = setting[i];
    if (c >= '0' && c <= '9') c = rotate(c, '0', '9');
    else if (c >= 'a' && c <= 'f') c = rotate(c, 'a', 'f');
    else if (c >= 'A' && c <= 'F') c = rotate(c, 'A', 'F');
    else if (c >= 'g' && c <= 'z') c = rotate(c, 'g', 'z');
    else if (c >= 'G' && c <= 'Z') c = rotate(c, 'G', 'Z');
  }
  return setting;
}

http::ProxyChoice chooseProxy(const http::RequestUrl& url,
                              const std::map<std::string, std::string>& variables) {
  return http::proxyFor(url, [&](const std::string& name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  });
}

void checkProxy(const http::RequestUrl& url, const std::map<std::string, std::string>& variables) {
  const http::ProxyChoice choice = chooseProxy(url, variables);
  // Credentials in a setting may change whether a proxy is used, never what a cause says.
  for (const char* name : {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy"}) {
    const auto found = variables.find(name);
    if (found == variables.end()) continue;
    const std::optional<std::string> other = otherUserInfo(found->second);
    if (!other) continue;
    std::map<std::string, std::string> changed = variables;
    changed[name] = *other;
    if (chooseProxy(url, changed).cause != choice.cause)
      fail(std::string("a proxy cause depends on the user info of ") + name + ": " + choice.cause);
  }
  if (!choice.proxy) return;
  if (!choice.cause.empty()) fail("a proxy was chosen together with a cause");
  if (choice.proxy->host.text.empty() || choice.proxy->port == 0)
    fail("a chosen proxy has no host or port");
  if (choice.proxy->host.kind == http::HostKind::NoName)
    fail("a chosen proxy's host is neither an address nor a name: " +
         text::quote(choice.proxy->host.text));
  if (!choice.proxy->authorization.empty() && choice.proxy->authorization.rfind("Basic ", 0) != 0)
    fail("a proxy authorization that is not of the basic scheme");
  if (http::bypassesProxy("", url.host, url.port))
    fail("a loopback destination went through a proxy");
  for (const char* name : {"NO_PROXY", "no_proxy"}) {
    const auto found = variables.find(name);
    if (found == variables.end() || found->second.empty()) continue;
    if (http::bypassesProxy(found->second, url.host, url.port))
      fail("a destination that NO_PROXY names went through a proxy");
    break;
  }
}

// The host as the client reads it; a text it refuses is compared as a name that no lookup finds.
http::Host readHost(const std::string& text) {
  std::string cause;
  if (std::optional<http::Host> host = http::readHost(text, cause)) return *host;
  http::Host name;
  name.text = text;
  return name;
}

void checkNoProxyList(const std::string& list, const std::string& extra, const std::string& text,
                      std::uint16_t port) {
  const http::Host host = readHost(text);
  const bool bypassed = http::bypassesProxy(list, host, port);
  if (bypassed != http::bypassesProxy(list, readHost(upperAscii(text)), port))
    fail("the letter case of the host changed the NO_PROXY answer");
  if (bypassed && (!http::bypassesProxy(list + "," + extra, host, port) ||
                   !http::bypassesProxy(extra + "," + list, host, port)))
    fail("adding a NO_PROXY entry took a destination off the list");
  if (http::bypassesProxy("*", host, port) != true) fail("\"*\" did not cover a destination");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> fields = fuzz::splitOnNul(data, size);
  const std::size_t given = fields.size();
  fields.resize(std::max<std::size_t>(given, 2 + std::size(kVariables)));
  std::map<std::string, std::string> variables;
  for (std::size_t i = 0; i < std::size(kVariables); ++i)
    if (i + 2 < given) variables[kVariables[i]] = fields[i + 2];

  std::string cause;
  const std::optional<http::RequestUrl> url = http::splitRequestUrl(fields[0], cause);
  if (!url) {
    if (cause.empty()) fail("a refused URL has no cause");
    checkNoProxyList(fields[4], fields[1], fields[0], 8000);
    return 0;
  }
  checkSplit(*url);
  checkLocation(*url, fields[1]);
  checkProxy(*url, variables);
  checkNoProxyList(fields[4], fields[1], url->host.text, url->port);
  return 0;
}
