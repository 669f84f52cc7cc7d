#include "http/url/host.h"

#include "http/url/address.h"
#include "text/ascii.h"
#include "text/ip_address.h"

namespace http {

namespace {

constexpr std::string_view kNeitherAddressNorName = "neither an IP address nor a DNS name";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isNameCharacter(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

// "8", "010", "0x7f", "0X": what the C library's address reader, and URL readers after it, take
// for one part of an IPv4 address.
bool isNumber(std::string_view label) {
  if (label.empty()) return false;
  if (label.size() >= 2 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X')) {
    for (char c : label.substr(2))
      if (!isHexDigit(c)) return false;
    return true;
  }
  for (char c : label)
    if (!isDigit(c)) return false;
  return true;
}

bool isDnsName(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  if (host.empty() || host.size() > 253) return false;
  std::size_t labelStart = 0;
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i < host.size() && host[i] != '.') {
      if (!isNameCharacter(host[i])) return false;
      continue;
    }
    const std::size_t length = i - labelStart;
    if (length == 0 || length > 63) return false;
    labelStart = i + 1;
  }
  return true;
}

std::string_view withoutFinalDot(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  return host;
}

std::string_view lastLabel(std::string_view host) {
  host = withoutFinalDot(host);
  return host.substr(host.rfind('.') + 1);
}

// ".test", "a..b", "a..", ".": a label left empty (the final dot only ends the name).
bool hasEmptyLabel(std::string_view host) {
  if (host.empty()) return false;
  host = withoutFinalDot(host);
  return host.empty() || host.front() == '.' || host.back() == '.' ||
         host.find("..") != std::string_view::npos;
}

// "localhost", "LocalHost.", "ctl.localhost": names that only ever mean this machine.
bool isLoopbackName(std::string_view host) {
  const std::string name = text::lowerAscii(withoutFinalDot(host));
  return name == "localhost" || name.ends_with(".localhost");
}

}  // namespace

std::optional<HostKind> readHostKind(std::string_view host, std::string& cause) {
  if (text::readIp(host)) return HostKind::Address;
  if (hasEmptyLabel(host)) {
    cause = "a DNS name with an empty label";
    return std::nullopt;
  }
  if (isNumber(lastLabel(host))) {
    cause = kNeitherAddressNorName;
    return std::nullopt;
  }
  return isDnsName(host) ? HostKind::Name : HostKind::NoName;
}

bool Host::loopback() const {
  if (loopbackName) return true;
  if (!address) return false;
  if (address->is_v4()) return address->to_v4().to_bytes()[0] == 127;
  const boost::asio::ip::address_v6 v6 = address->to_v6();
  return v6.is_loopback() || (v6.is_v4_mapped() && v6.to_bytes()[12] == 127);
}

std::string_view Host::certificateName() const {
  return kind == HostKind::Name ? withoutFinalDot(text) : std::string_view(text);
}

std::optional<Host> readHost(std::string_view text, std::string& cause) {
  Host host;
  host.text.assign(text);
  host.address = hostAddress(text);
  if (host.address) {
    host.kind = HostKind::Address;
    return host;
  }
  const std::optional<HostKind> kind = readHostKind(text, cause);
  if (!kind) return std::nullopt;
  host.kind = *kind;
  host.loopbackName = host.kind == HostKind::Name && isLoopbackName(text);
  return host;
}

std::optional<Host> readSettingHost(std::string_view text, std::string& cause) {
  std::optional<Host> host = readHost(text, cause);
  if (host && host->kind == HostKind::NoName) {
    cause = kNeitherAddressNorName;
    return std::nullopt;
  }
  return host;
}

}  // namespace http
