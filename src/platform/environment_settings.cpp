#include "platform/environment_settings.h"

namespace platform {

std::string EnvironmentSetting::title() const {
  std::string title(name);
  if (!lowerCaseName.empty()) title += std::string(", ") + std::string(lowerCaseName);
  return title;
}

namespace settings {

constexpr EnvironmentSetting kRetryMaxTime{
    "HOV_RETRY_MAX_TIME", "",
    // The README.
    "Make a failed request again for up to this long (counted from the first request). "
    "Only when the controller provably did not act on it: the connection to it or to the "
    "proxy could not be made (refused, unreachable, name not resolved, connect time-out), "
    "or it answered 429 or 503. Never for other statuses, never after a request was "
    "written without a complete reply, never for certificate failures. Each wait is "
    "random, between 0 and a cap that starts at 1 s and doubles with each retry up to 30 "
    "s, on top of the reply's `Retry-After` (seconds or an HTTP date). Only the failed "
    "request is repeated. When the next attempt could not start in time, the last failure "
    "is reported exactly as without retries.",
    // The manual page.
    "Make a failed request again for up to this long, counted from the first request. A "
    "duration: seconds as a decimal number (90, 2.5) or a number with the unit s, m or h "
    "(90s, 2m, 1h). A request is made again only when the controller provably did not act "
    "on it: the connection to it or to the proxy could not be made (refused, unreachable, "
    "name not resolved, connect time-out), or it answered 429 or 503. Never for other "
    "statuses, never when the request was written and no complete reply came back, never "
    "for certificate failures. Each wait is random, between 0 and a cap that starts at 1 "
    "s and doubles with each retry up to 30 s, added to the reply's Retry-After (seconds "
    "or an HTTP date) when it has one. An exchange that succeeded is not repeated. When "
    "the next attempt could not start within this time, the last failure is reported as "
    "it is without retries. Unset: no request is made again."};

constexpr EnvironmentSetting kMaxTime{
    "HOV_MAX_TIME", "",
    // The README.
    "The whole run (every exchange, redirect, retry and wait) ends within this time; then "
    "the time-stamped line says `Post \"http://…\": no answer within HOV_MAX_TIME (30s)` "
    "and the status is 1.",
    // The manual page.
    "The whole run, every exchange, redirect, retry and wait included, ends within this "
    "duration (written as for HOV_RETRY_MAX_TIME, above 0). When it passes, the run ends "
    "with the time-stamped line, whose cause is \"no answer within HOV_MAX_TIME (30s)\" for "
    "a limit of 30 seconds, and exit status 1. Unset: no limit beyond 30 seconds to open "
    "each connection."};

constexpr EnvironmentSetting kDebug{
    "HOV_DEBUG", "",
    // The README.
    "`1` traces each step on standard error, every line starting with `hov: `, the first "
    "naming the version and system (`hov: hov 0.1.0 linux/amd64`): the proxy chosen or "
    "not and why, the address connected to and how long it took (for a name with several "
    "addresses, each address tried and the one that answered first), each request line, each "
    "status with its time, each redirect, each retry with its reason and wait. `2` adds "
    "the header fields (the first 100, and 1 KiB of each) and the first 2 KiB of each body. "
    "Proxy credentials and "
    "`Authorization`/`Proxy-Authorization` values show as `***`; text from the controller "
    "is escaped. Nothing goes to standard output.",
    // The manual page.
    "1 traces each step on standard error, each line starting with \"hov: \": the program's "
    "version and system first, then the proxy chosen or not and why, the address "
    "connected to and the time it took (for a name with several addresses, each address "
    "tried and the one that answered first), each request line, each status with its time, "
    "each redirect, each retry with its reason and wait. 2 adds the header fields (the "
    "first 100, and 1 KiB of each) and the first 2 KiB of each body. Credentials of a proxy "
    "setting and the values of "
    "Authorization and Proxy-Authorization fields are shown as ***; text from the "
    "controller is escaped. 0 or unset: no trace."};

constexpr EnvironmentSetting kHttpProxy{
    "HTTP_PROXY", "http_proxy",
    // The README.
    "The proxy for http URLs (the controller's): `HTTP_PROXY`, or `http_proxy` when that "
    "is unset or empty. Credentials in it are sent to the proxy and never printed.",
    // The manual page.
    "The proxy for http URLs: HTTP_PROXY, or http_proxy when that is unset or empty. "
    "Credentials in the setting are sent to the proxy with the basic scheme and never "
    "printed."};

constexpr EnvironmentSetting kHttpsProxy{
    "HTTPS_PROXY", "https_proxy",
    // The README.
    "The proxy for redirects to https.",
    // The manual page.
    "The proxy for https URLs, which are reached only through a redirect."};

constexpr EnvironmentSetting kNoProxy{
    "NO_PROXY", "no_proxy",
    // The README.
    "Destinations reached directly, separated by commas: host names or domain suffixes, "
    "addresses with an optional port, address ranges, or `*`. Loopback is never proxied.",
    // The manual page.
    "Destinations reached directly, separated by commas: host names or domain suffixes, "
    "IP addresses, each optionally followed by a colon and a port, address ranges in "
    "prefix notation, or * for every destination. localhost and loopback addresses are "
    "never reached through a proxy."};

constexpr EnvironmentSetting kRequestMethod{
    "REQUEST_METHOD", "",
    // The README.
    "Set, as for a CGI script: an http proxy setting is refused.",
    // The manual page.
    "When it is set and not empty, as it is for a CGI script, an http proxy setting is "
    "refused and the exchange fails."};

constexpr EnvironmentSetting kSslCertFile{
    "SSL_CERT_FILE", "",
    // The README.
    "On Linux, another bundle of trusted roots for redirects to https (see below).",
    // The manual page.
    "On Linux, a bundle of trusted roots for https redirects, used instead of the first "
    "bundle found among the well-known locations of the Linux distributions."};

constexpr EnvironmentSetting kSslCertDir{
    "SSL_CERT_DIR", "",
    // The README.
    "On Linux, other folders of hashed certificates, separated by `:` (see below).",
    // The manual page.
    "On Linux, folders of hashed certificates (separated by colons) used instead of "
    "/etc/ssl/certs and /etc/pki/tls/certs."};

// The name lookup of Linux reads these three as the C library's resolver does: LOCALDOMAIN
// through c-ares itself, HOSTALIASES (its file) and RES_OPTIONS's timeout and attempts in
// resolver_posix.cpp.
constexpr EnvironmentSetting kHostAliases{
    "HOSTALIASES", "",
    // The README.
    "On Linux, a file of aliases for names of one label: each line an alias, then the name "
    "looked up in its place (see below).",
    // The manual page.
    "On Linux, a file of aliases for host names without a dot, as the C library's resolver "
    "reads it: each line an alias and, after a blank, the name looked up in its place."};

constexpr EnvironmentSetting kLocalDomain{
    "LOCALDOMAIN", "",
    // The README.
    "On Linux, the search list of name lookups, separated by blanks, in place of "
    "`/etc/resolv.conf`'s `search` and `domain` (see below).",
    // The manual page.
    "On Linux, the search list of name lookups, domains separated by blanks, used instead of "
    "the search and domain lines of /etc/resolv.conf."};

constexpr EnvironmentSetting kResOptions{
    "RES_OPTIONS", "",
    // The README.
    "On Linux, resolver options (`ndots:N`, `timeout:N`, `attempts:N`, `rotate`) that take the "
    "place of those of `/etc/resolv.conf`'s `options` lines (see below).",
    // The manual page.
    "On Linux, resolver options separated by blanks (ndots:N, timeout:N, attempts:N, rotate), "
    "used instead of the same options of the options lines of /etc/resolv.conf."};

}  // namespace settings

std::span<const EnvironmentSetting* const> registrationSettings() {
  using namespace settings;
  static constexpr const EnvironmentSetting* kAll[] = {
      &kRetryMaxTime,  &kMaxTime,     &kDebug,      &kHttpProxy,   &kHttpsProxy,  &kNoProxy,
      &kRequestMethod, &kSslCertFile, &kSslCertDir, &kHostAliases, &kLocalDomain, &kResOptions};
  return kAll;
}

}  // namespace platform
