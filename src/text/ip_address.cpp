#include "text/ip_address.h"

#include <cstdio>

namespace text {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly "a.b.c.d", each field 0-255 in decimal without a leading zero (a lone "0" is fine).
bool parseIpv4(std::string_view text, std::uint8_t* out) {
  std::size_t pos = 0;
  for (int field = 0; field < 4; ++field) {
    if (field > 0) {
      if (pos >= text.size() || text[pos] != '.') return false;
      ++pos;
    }
    const std::size_t start = pos;
    unsigned value = 0;
    while (pos < text.size() && isDigit(text[pos]) && pos - start < 3) {
      value = value * 10 + static_cast<unsigned>(text[pos] - '0');
      ++pos;
    }
    const std::size_t digits = pos - start;
    if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) return false;
    out[field] = static_cast<std::uint8_t>(value);
  }
  return pos == text.size();
}

// Eight groups of 1-4 hex digits, or fewer with one "::" standing for at least one zero group;
// the last two groups may be written as a dotted IPv4 address. Zones are not accepted.
bool parseIpv6(std::string_view text, IpAddress& out) {
  out = {};
  int group = 0;   // groups read so far, two bytes each
  int gapAt = -1;  // the group index where "::" stands
  std::size_t pos = 0;
  if (text.substr(0, 2) == "::") {
    gapAt = 0;
    pos = 2;
  }
  while (pos < text.size()) {
    if (group == 8) return false;
    const std::size_t start = pos;
    unsigned value = 0;
    while (pos < text.size() && hexValue(text[pos]) >= 0 && pos - start < 5) {
      value = value * 16 + static_cast<unsigned>(hexValue(text[pos]));
      ++pos;
    }
    const std::size_t digits = pos - start;
    if (pos < text.size() && text[pos] == '.') {
      // An IPv4 tail: fills the last two groups and must end the text.
      if (group > 6 || !parseIpv4(text.substr(start), &out[2 * group])) return false;
      group += 2;
      pos = text.size();
      break;
    }
    if (digits == 0 || digits > 4) return false;
    out[2 * group] = static_cast<std::uint8_t>(value >> 8);
    out[2 * group + 1] = static_cast<std::uint8_t>(value & 0xFF);
    ++group;
    if (pos == text.size()) break;
    if (text[pos] != ':') return false;
    if (pos + 1 < text.size() && text[pos + 1] == ':') {
      if (gapAt >= 0) return false;
      gapAt = group;
      pos += 2;
    } else {
      ++pos;
      if (pos == text.size()) return false;  // a single trailing colon
    }
  }
  if (gapAt < 0) return group == 8;
  if (group == 8) return false;  // "::" must stand for at least one group
  // Move the groups after the gap to the end and zero the gap.
  const int after = group - gapAt;
  for (int i = after - 1; i >= 0; --i) {
    const int from = 2 * (gapAt + i);
    const int to = 2 * (8 - after + i);
    out[to] = out[from];
    out[to + 1] = out[from + 1];
  }
  for (int i = 2 * gapAt; i < 2 * (8 - after); ++i) out[i] = 0;
  return true;
}

}  // namespace

bool isIpv4Mapped(const IpAddress& address) {
  for (int i = 0; i < 10; ++i) {
    if (address[i] != 0) return false;
  }
  return address[10] == 0xFF && address[11] == 0xFF;
}

std::optional<IpAddress> readIp(std::string_view text) {
  IpAddress address{};
  if (text.find(':') != std::string_view::npos) {
    if (!parseIpv6(text, address)) return std::nullopt;
    return address;
  }
  address[10] = 0xFF;
  address[11] = 0xFF;
  if (!parseIpv4(text, &address[12])) return std::nullopt;
  return address;
}

std::string formatIp(const IpAddress& address) {
  char buffer[48];
  if (isIpv4Mapped(address)) {
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", address[12], address[13], address[14],
                  address[15]);
    return buffer;
  }
  unsigned groups[8];
  for (int i = 0; i < 8; ++i) groups[i] = (unsigned{address[2 * i]} << 8) | address[2 * i + 1];

  // The first longest run of two or more zero groups.
  int runStart = -1;
  int runLength = 1;
  for (int i = 0; i < 8;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > runLength) {
      runStart = i;
      runLength = j - i;
    }
    i = j;
  }

  std::string out;
  for (int i = 0; i < 8; ++i) {
    if (i == runStart) {
      out += "::";
      i += runLength - 1;
      continue;
    }
    if (!out.empty() && out.back() != ':') out += ':';
    std::snprintf(buffer, sizeof buffer, "%x", groups[i]);
    out += buffer;
  }
  return out;
}

std::string formatIp(const std::optional<IpAddress>& address) {
  return address ? formatIp(*address) : std::string("<nil>");
}

}  // namespace text
