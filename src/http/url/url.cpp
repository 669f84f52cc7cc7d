#include "http/url/url.h"

#include "text/ascii.h"
#include "http/url/url_reading.h"
#include "text/quote.h"

namespace http {

namespace {

// Splits "host:port", "[v6]:port", "[v6]" or "host" (the last colon separates the port).
bool splitAuthority(std::string_view hostAndPort, bool https, RequestUrl& url, std::string& cause) {
  std::string_view host = hostAndPort;
  std::string_view port;
  if (!host.empty() && host.front() == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) {
      cause = "missing ']' in host";
      return false;
    }
    std::string_view rest = host.substr(close + 1);
    host = host.substr(1, close - 1);
    if (!rest.empty()) {
      if (rest.front() != ':') {
        cause = "invalid port " + text::quote(rest) + " after host";
        return false;
      }
      port = rest.substr(1);
    }
  } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  if (host.empty()) {
    cause = "no Host in request URL";
    return false;
  }
  std::optional<Host> read = readHost(host, cause);
  if (!read) {
    cause = "invalid host " + text::quote(host) + ": " + cause;
    return false;
  }
  url.host = std::move(*read);
  // HTTP writes an IPv6 host in brackets; web servers refuse a Host field without them.
  if (host.find(':') != std::string_view::npos && hostAndPort.front() != '[') {
    url.authority = "[" + url.host.text + "]";
    if (!port.empty()) url.authority += ":" + std::string(port);
  } else {
    url.authority.assign(hostAndPort);
  }
  if (port.empty()) {
    url.port = https ? 443 : 80;
    return true;
  }
  url.port = parsePort(port);
  if (url.port == 0) {
    cause = "invalid port " + text::quote(std::string(":") + std::string(port)) + " after host";
    return false;
  }
  return true;
}

}  // namespace

std::optional<RequestUrl> splitRequestUrl(std::string_view text, std::string& cause) {
  const std::size_t schemeEnd = text.find("://");
  if (schemeEnd == std::string_view::npos) {
    cause = "unsupported protocol scheme \"\"";
    return std::nullopt;
  }
  const std::string scheme = text::lowerAscii(text.substr(0, schemeEnd));
  if (scheme != "http" && scheme != "https") {
    cause = "unsupported protocol scheme " + text::quote(scheme);
    return std::nullopt;
  }
  // The request line and the Host field are built from the URL: a blank would end them early
  // as a control character would, and a line feed smuggle another line into the head.
  if (text::hasControlCharacter(text) || text.find(' ') != std::string_view::npos) {
    cause = "URL contains a blank or a control character";
    return std::nullopt;
  }
  RequestUrl url;
  url.https = scheme == "https";
  std::string_view rest = text.substr(schemeEnd + 3);
  rest = rest.substr(0, rest.find('#'));
  const std::size_t authorityEnd = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, authorityEnd);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  if (!splitAuthority(authority, url.https, url, cause)) return std::nullopt;
  url.target = authorityEnd == std::string_view::npos ? "" : std::string(rest.substr(authorityEnd));
  if (url.target.empty() || url.target.front() != '/') url.target.insert(0, "/");
  return url;
}

std::uint16_t parsePort(std::string_view text) {
  if (text.empty() || text.size() > 5) return 0;
  unsigned number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return number <= 65535 ? static_cast<std::uint16_t>(number) : 0;
}

std::string withoutUserInfo(std::string_view url) {
  // The authority starts after the "//" that opens a reference without a scheme (a Location
  // value such as //user:pw@host/), or after the scheme's "://".
  std::size_t start = 0;
  if (url.substr(0, 2) == "//") {
    start = 2;
  } else if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) {
    start = scheme + 3;
  }
  const std::size_t end = std::min(url.find_first_of("/?#", start), url.size());
  const std::size_t at = url.substr(0, end).rfind('@');
  if (at == std::string_view::npos || at < start) return std::string(url);
  return std::string(url.substr(0, start)) + "***" + std::string(url.substr(at));
}

std::string hostPort(std::string_view host, std::uint16_t port) {
  std::string text;
  if (host.find(':') != std::string_view::npos) {
    text += '[';
    text += host;
    text += ']';
  } else {
    text += host;
  }
  text += ':';
  text += std::to_string(port);
  return text;
}

namespace {

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// What is wrong with a text that does not parse as a URL reference, in a user's words.
std::string describeUrlFault(std::string_view text) {
  constexpr std::string_view allowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (allowed.find(text[i]) == std::string_view::npos)
      return "invalid character " + text::quote(text.substr(i, 1)) + " in URL";
    if (text[i] == '%' &&
        (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])))
      return "invalid URL escape " + text::quote(text.substr(i, 3));
  }
  return "malformed URL";
}

}  // namespace

std::string absoluteTarget(const RequestUrl& url) {
  return (url.https ? "https://" : "http://") + url.authority + url.target;
}

std::optional<std::string> resolveLocation(const RequestUrl& base, std::string_view location,
                                           std::string& cause) {
  // The value is shown, and its fault described, without its user info: a password stays
  // unshown also in a value that does not parse.
  const std::string shown = withoutUserInfo(location);
  const std::optional<ReadUrl> reference = readUrlReference(location);
  if (!reference) {
    cause =
        "failed to parse Location header " + text::quote(shown) + ": " + describeUrlFault(shown);
    return std::nullopt;
  }
  const std::string baseText = absoluteTarget(base);
  const std::optional<ReadUrl> baseUrl = readAbsoluteUrl(baseText);
  const std::optional<std::string> resolved =
      baseUrl ? resolveReference(*baseUrl, *reference) : std::nullopt;
  if (!resolved) {
    cause = "failed to parse Location header " + text::quote(shown) + ": cannot resolve against " +
            text::quote(baseText);
    return std::nullopt;
  }
  return resolved;
}

}  // namespace http
