#include "http/url/proxy.h"

#include "text/ascii.h"
#include "http/url/url_reading.h"
#include "platform/environment_settings.h"
#include "text/ip_address.h"
#include "text/quote.h"

namespace http {

namespace {

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Whether the address lies in the network of the given prefix length. IPv4 and IPv6 never
// match each other: an IPv4 network counts its bits from the start of the IPv4 address.
bool inRange(const text::IpAddress& address, const text::IpAddress& network, unsigned bits) {
  const bool v4 = text::isIpv4Mapped(network);
  if (v4 != text::isIpv4Mapped(address)) return false;
  const std::size_t first = v4 ? 12 : 0;
  if (bits > (address.size() - first) * 8) return false;
  for (std::size_t i = first; i < address.size(); ++i) {
    const std::size_t done = 8 * (i - first);
    const unsigned taken = bits >= done + 8 ? 8 : (bits > done ? bits - done : 0);
    const unsigned mask = taken == 0 ? 0 : (0xFFu << (8 - taken)) & 0xFFu;
    if ((address[i] & mask) != (network[i] & mask)) return false;
  }
  return true;
}

// "10.0.0.0/8" matching the address.
bool matchesRange(std::string_view entry, const std::optional<text::IpAddress>& address) {
  const std::size_t slash = entry.find('/');
  const std::optional<text::IpAddress> network = text::readIp(entry.substr(0, slash));
  const std::string_view bitsText = entry.substr(slash + 1);
  if (!address || !network || bitsText.empty() || bitsText.size() > 3) return false;
  unsigned bits = 0;
  for (char c : bitsText) {
    if (c < '0' || c > '9') return false;
    bits = bits * 10 + static_cast<unsigned>(c - '0');
  }
  return inRange(*address, *network, bits);
}

// Splits "name:port", "[v6]:port", "[v6]", a bare IPv6 address or a name; port 0 when absent.
void splitEntry(std::string_view entry, std::string_view& name, std::uint16_t& port) {
  name = entry;
  port = 0;
  if (text::readIp(entry)) return;
  if (entry.front() == '[') {
    const std::size_t close = entry.find(']');
    if (close == std::string_view::npos) return;
    name = entry.substr(1, close - 1);
    const std::string_view rest = entry.substr(close + 1);
    if (!rest.empty() && rest.front() == ':') port = parsePort(rest.substr(1));
    return;
  }
  const std::size_t colon = entry.rfind(':');
  if (colon == std::string_view::npos) return;
  port = parsePort(entry.substr(colon + 1));
  if (port != 0) name = entry.substr(0, colon);
}

// The address in the 16-byte form NO_PROXY's entries are read into (IPv4 held IPv4-mapped).
std::optional<text::IpAddress> heldAddress(const Host& host) {
  if (!host.address) return std::nullopt;
  if (host.address->is_v6()) return host.address->to_v6().to_bytes();
  const auto v4 = host.address->to_v4().to_bytes();
  return text::IpAddress{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, v4[0], v4[1], v4[2], v4[3]};
}

std::string base64(std::string_view bytes) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += digits[v >> 18];
    out += digits[(v >> 12) & 63];
    out += digits[(v >> 6) & 63];
    out += digits[v & 63];
  }
  if (i + 1 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += digits[v >> 18];
    out += digits[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const unsigned v =
        static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += digits[v >> 18];
    out += digits[(v >> 12) & 63];
    out += digits[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// The first of the setting's two variables that is set and not empty; its name goes to `name`.
std::optional<std::string> firstSet(const platform::Environment& environment,
                                    const platform::EnvironmentSetting& setting,
                                    std::string& name) {
  for (const std::string_view candidate : {setting.name, setting.lowerCaseName}) {
    std::optional<std::string> value = environment(std::string(candidate));
    if (value && !value->empty()) {
      name = candidate;
      return value;
    }
  }
  return std::nullopt;
}

// The proxy URL of a setting ("host:port" means http://host:port).
ProxyChoice parseProxySetting(const std::string& setting, const std::string& variable) {
  ProxyChoice choice;
  const std::string text = setting.find("://") == std::string::npos ? "http://" + setting : setting;
  const std::optional<ReadUrl> url = readAbsoluteUrl(text);
  if (!url) {
    choice.cause = "invalid proxy URL in " + variable;
    return choice;
  }
  const boost::urls::url parsed = url->whole();
  const std::string scheme = text::lowerAscii(parsed.scheme());
  if (scheme != "http") {
    choice.cause = "unsupported proxy scheme " + text::quote(scheme) + " in " + variable;
    return choice;
  }
  Proxy proxy;
  const std::string host = parsed.host_address();
  if (host.empty()) {
    choice.cause = "no host in the proxy URL in " + variable;
    return choice;
  }
  std::string hostCause;
  std::optional<Host> read = readSettingHost(host, hostCause);
  if (!read) {
    choice.cause =
        "invalid host " + text::quote(host) + " in the proxy URL in " + variable + ": " + hostCause;
    return choice;
  }
  proxy.host = std::move(*read);
  proxy.port = 80;
  if (parsed.has_port() && !parsed.port().empty()) {
    proxy.port = parsePort(parsed.port());
    if (proxy.port == 0) {
      choice.cause = "invalid port in the proxy URL in " + variable;
      return choice;
    }
  }
  if (parsed.has_userinfo())
    proxy.authorization = "Basic " + base64(parsed.user() + ":" + parsed.password());
  choice.proxy = std::move(proxy);
  return choice;
}

}  // namespace

bool bypassesProxy(std::string_view noProxy, const Host& destination, std::uint16_t port) {
  if (destination.loopback()) return true;
  std::string host = text::lowerAscii(destination.text);
  if (!host.empty() && host.back() == '.') host.pop_back();
  const std::optional<text::IpAddress> address = heldAddress(destination);

  while (!noProxy.empty()) {
    const std::size_t comma = noProxy.find(',');
    const std::string entry = text::lowerAscii(trimBlanks(noProxy.substr(0, comma)));
    noProxy = comma == std::string_view::npos ? std::string_view() : noProxy.substr(comma + 1);
    if (entry.empty()) continue;
    if (entry == "*") return true;
    if (entry.find('/') != std::string::npos) {
      if (matchesRange(entry, address)) return true;
      continue;
    }
    std::string_view name;
    std::uint16_t entryPort = 0;
    splitEntry(entry, name, entryPort);
    if (entryPort != 0 && entryPort != port) continue;
    if (const std::optional<text::IpAddress> entryAddress = text::readIp(name)) {
      if (address && *address == *entryAddress) return true;
      continue;
    }
    if (name.starts_with("*.")) name.remove_prefix(2);
    if (name.starts_with(".")) name.remove_prefix(1);
    if (name.ends_with(".")) name.remove_suffix(1);
    if (name.empty() || address) continue;
    if (host == name) return true;
    if (host.size() > name.size() && host.ends_with(name) &&
        host[host.size() - name.size() - 1] == '.')
      return true;
  }
  return false;
}

ProxyChoice proxyFor(const RequestUrl& url, const platform::Environment& environment) {
  std::string variable;
  const platform::EnvironmentSetting& proxySetting =
      url.https ? platform::settings::kHttpsProxy : platform::settings::kHttpProxy;
  const std::optional<std::string> setting = firstSet(environment, proxySetting, variable);
  if (!setting) {
    ProxyChoice none;
    none.reason = std::string(proxySetting.name) + " and " +
                  std::string(proxySetting.lowerCaseName) + " are unset or empty";
    return none;
  }
  if (!url.https) {
    // In a CGI program HTTP_PROXY can come from a request's "Proxy" header field: the client
    // of the CGI script would choose where our requests go.
    const std::optional<std::string> requestMethod =
        environment(std::string(platform::settings::kRequestMethod.name));
    if (requestMethod && !requestMethod->empty())
      return {std::nullopt,
              "refusing to use the " + variable + " setting when REQUEST_METHOD is set (CGI)",
              {}};
  }
  ProxyChoice direct;
  if (bypassesProxy("", url.host, url.port)) {
    direct.reason = "localhost and loopback addresses are reached directly";
    return direct;
  }
  std::string noProxyVariable;
  const std::string noProxy =
      firstSet(environment, platform::settings::kNoProxy, noProxyVariable).value_or("");
  if (bypassesProxy(noProxy, url.host, url.port)) {
    direct.reason = noProxyVariable + " names the destination";
    return direct;
  }
  ProxyChoice choice = parseProxySetting(*setting, variable);
  choice.reason = "from " + variable;
  return choice;
}

}  // namespace http
