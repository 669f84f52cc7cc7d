#include "http/url/host.h"

#include "text/ip_address.h"

namespace http {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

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

std::string_view lastLabel(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  return host.substr(host.rfind('.') + 1);
}

}  // namespace

std::optional<HostKind> readHostKind(std::string_view host, std::string& cause) {
  if (text::readIp(host)) return HostKind::Address;
  if (isNumber(lastLabel(host))) {
    cause = "neither an IP address nor a DNS name";
    return std::nullopt;
  }
  return isDnsName(host) ? HostKind::Name : HostKind::NoName;
}

}  // namespace http
