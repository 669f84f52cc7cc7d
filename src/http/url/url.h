// Request URLs: splitting a URL into what the connection and the request head need, and
// resolving a redirect's Location value against the URL of the redirected request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http/url/host.h"

namespace http {

struct RequestUrl {
  bool https = false;
  /// The host without brackets ("192.0.2.10", "2001:db8::1", "example.com") as read once:
  /// the proxy is chosen, connections dialled and TLS peers checked by this reading.
  Host host;
  std::uint16_t port = 0;
  /// The host and port as the URL writes them, without user info, and with an IPv6 host in
  /// brackets ("[2001:db8::1]:8000" for "2001:db8::1:8000"): the Host field, and the authority
  /// of every URL the client writes from this one.
  std::string authority;
  /// The path ("/" when empty) and the query: the request target.
  std::string target;
};

/// Splits an absolute http or https URL. The host is what comes before the last colon of the
/// authority (so "2001:db8::1:8000" is port 8000 of 2001:db8::1), or the text inside brackets;
/// the port defaults to 80 or 443. Returns nullopt with the cause filled in when the URL cannot
/// be requested (unsupported scheme, no host, a host that readHost refuses, bad port, blanks or
/// control characters).
std::optional<RequestUrl> splitRequestUrl(std::string_view url, std::string& cause);

/// The number of a decimal port text, or 0 when the text is not a number from 1 to 65535.
std::uint16_t parsePort(std::string_view text);

/// The URL with its user info, if any, replaced by "***": "http://***@proxy:3128" (also for a
/// reference without a scheme, "//***@host/"). Path, query and fragment stay as they are.
std::string withoutUserInfo(std::string_view url);

/// "host:port", with an IPv6 host in brackets: "[2001:db8::1]:8000".
std::string hostPort(std::string_view host, std::uint16_t port);

/// The scheme, authority, path and query of the URL, with an IPv6 host in brackets: the
/// absolute-form request target for a proxy (which needs the brackets to find the port), the
/// base of a Location value, and the Referer of a follow-up (no user info, no fragment).
std::string absoluteTarget(const RequestUrl& url);

/// The Location value resolved against the URL of the redirected request, as an absolute URL;
/// nullopt with the cause "failed to parse Location header \"...\": <fault>" when it does not
/// parse, the value shown and its fault described without its user info (withoutUserInfo).
std::optional<std::string> resolveLocation(const RequestUrl& base, std::string_view location,
                                           std::string& cause);

}  // namespace http
