// Proxy selection from the environment: HTTP_PROXY / HTTPS_PROXY and their lower-case forms,
// NO_PROXY / no_proxy, and the refusal of an http proxy setting in a CGI environment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http/url/url.h"
#include "platform/environment.h"

namespace http {

struct Proxy {
  /// The host without brackets, as read once: the proxy is dialled by this reading.
  Host host;
  std::uint16_t port = 0;
  /// "Basic <base64 of user:password>" when the setting carries user info, else empty.
  /// Never part of an error text.
  std::string authorization;
};

struct ProxyChoice {
  std::optional<Proxy> proxy;  ///< nullopt: connect directly
  std::string cause;           ///< non-empty: the setting cannot be used and the exchange fails
  /// For the trace: why this choice ("from HTTP_PROXY", "NO_PROXY names the host", ...).
  /// Never holds the setting's value.
  std::string reason;
};

/// The proxy for a request to this URL. The cause names the variable, never its value (which
/// may hold credentials).
ProxyChoice proxyFor(const RequestUrl& url, const platform::Environment& environment);

/// True when the destination is reached directly: it is loopback (Host::loopback: "localhost",
/// a name under ".localhost", a loopback address), or the NO_PROXY list names it. Entries: "*"; an
/// IP address; a CIDR range ("10.0.0.0/8", "2001:db8::/32"); a host name, which also covers all its
/// subdomains, with or without a leading "." or "*." ("example.com", ".example.com" and
/// "*.example.com" all cover example.com and www.example.com); any name or address may carry
/// ":port" (IPv6 in brackets), and then covers only that port. Names compare without regard to
/// letter case.
bool bypassesProxy(std::string_view noProxy, const Host& host, std::uint16_t port);

}  // namespace http
