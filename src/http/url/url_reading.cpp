#include "http/url/url_reading.h"

#include <boost/url/parse.hpp>
#include <exception>

namespace http {

namespace urls = boost::urls;

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A registered name of the URL grammar (unreserved characters, sub-delimiters and escapes)
// whose last label, after one final dot, is not all digits: what a resolver takes for a name.
bool isHostName(std::string_view host) {
  constexpr std::string_view allowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,;=";
  for (std::size_t i = 0; i < host.size(); ++i) {
    if (host[i] == '%') {
      if (i + 2 >= host.size() || !isHexDigit(host[i + 1]) || !isHexDigit(host[i + 2]))
        return false;
      i += 2;
    } else if (allowed.find(host[i]) == std::string_view::npos) {
      return false;
    }
  }
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  const std::string_view lastLabel = host.substr(host.rfind('.') + 1);
  for (char c : lastLabel)
    if (!isDigit(c)) return true;
  return false;
}

// Where the host of the text's authority begins ("http://user@HOST:port/", "//HOST/"), or npos
// when the text has no authority.
std::size_t hostStart(std::string_view text) {
  std::size_t start = 0;
  const std::size_t colon = text.find(':');
  if (colon != std::string_view::npos && colon > 0 && isLetter(text[0])) {
    bool scheme = true;
    for (char c : text.substr(1, colon - 1))
      scheme = scheme && (isLetter(c) || isDigit(c) || c == '+' || c == '-' || c == '.');
    if (scheme) start = colon + 1;
  }
  if (text.substr(start, 2) != "//") return std::string_view::npos;
  start += 2;
  const std::size_t end = std::min(text.find_first_of("/?#", start), text.size());
  const std::size_t at = text.find('@', start);
  return at < end ? at + 1 : start;
}

// After an authority the path is empty or begins with "/".
bool pathFitsAuthority(urls::url_view url) {
  return !url.has_authority() || url.encoded_path().empty() || url.encoded_path().front() == '/';
}

using Parser = urls::result<urls::url_view> (*)(urls::string_view);

// Boost.URL 1.81 reads the longest IPv4 address at the start of a host as the whole host:
// "http://192.0.2.10.example:8000/next" gives the host 192.0.2.10 and the path
// ".example:8000/next", and "http://1.2.3.4:80x/" the port 80 and the path "x/"; in a reference
// without a scheme the same host fails to parse at all. It also fails to resolve against such a
// host. So when a host that begins with a digit is misread or fails, it is read again from the
// text (a name up to ":" or the end of the authority) and replaced by a plain stand-in name
// for the library; the real host goes back in after resolving. When a later version of the
// library reads such hosts as names, this mending can go.
std::optional<ReadUrl> read(std::string_view text, Parser parse) {
  const auto parsed = parse(text);
  if (parsed && pathFitsAuthority(*parsed)) return ReadUrl{urls::url(*parsed), {}};
  const std::size_t start = hostStart(text);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t authorityEnd = std::min(text.find_first_of("/?#", start), text.size());
  std::string_view host = text.substr(start, authorityEnd - start);
  host = host.substr(0, host.find(':'));
  if (host.empty() || !isDigit(host.front()) || !isHostName(host)) return std::nullopt;

  std::string standIn(text.substr(0, start));
  standIn += "h";
  standIn += text.substr(start + host.size());
  const auto reparsed = parse(standIn);
  if (!reparsed || !pathFitsAuthority(*reparsed) || reparsed->host_type() != urls::host_type::name)
    return std::nullopt;
  return ReadUrl{urls::url(*reparsed), std::string(host)};
}

void putHost(urls::url& url, const std::string& host) {
  if (const auto escaped = urls::make_pct_string_view(host)) url.set_encoded_host_name(*escaped);
}

}  // namespace

urls::url ReadUrl::whole() const {
  urls::url text = url;
  if (!misreadHost.empty()) putHost(text, misreadHost);
  return text;
}

std::optional<ReadUrl> readAbsoluteUrl(std::string_view text) {
  return read(text, [](urls::string_view s) { return urls::parse_uri(s); });
}

std::optional<ReadUrl> readUrlReference(std::string_view text) {
  return read(text, [](urls::string_view s) { return urls::parse_uri_reference(s); });
}

std::optional<std::string> resolveReference(const ReadUrl& base, const ReadUrl& reference) {
  urls::url resolved;
  try {
    if (!urls::resolve(base.url, reference.url, resolved)) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;  // an authority the library read once and cannot read again
  }
  // The result has the reference's authority when the reference has a scheme or an authority
  // of its own, else the base's.
  const bool ownAuthority = reference.url.has_scheme() || reference.url.has_authority();
  const std::string& host = ownAuthority ? reference.misreadHost : base.misreadHost;
  if (!host.empty() && resolved.has_authority()) putHost(resolved, host);
  return std::string(resolved.buffer());
}

}  // namespace http
