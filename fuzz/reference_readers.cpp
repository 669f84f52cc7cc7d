#include "reference_readers.h"

#include <vector>

namespace fuzz {

namespace {

// The characters with the Unicode White_Space property, as UTF-8.
constexpr std::string_view kWhiteSpace[] = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80"};

std::string_view trimWhiteSpace(std::string_view text) {
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (std::string_view space : kWhiteSpace) {
      if (text.starts_with(space)) {
        text.remove_prefix(space.size());
        trimmed = true;
      }
      if (text.ends_with(space)) {
        text.remove_suffix(space.size());
        trimmed = true;
      }
    }
  }
  return text;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Four decimal fields 0..255, no leading zeros.
std::optional<std::array<std::uint8_t, 4>> parseIpv4(std::string_view text) {
  const std::vector<std::string_view> fields = split(text, '.');
  if (fields.size() != 4) return std::nullopt;
  std::array<std::uint8_t, 4> bytes{};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string_view field = fields[i];
    if (field.empty() || field.size() > 3 || (field.size() > 1 && field[0] == '0'))
      return std::nullopt;
    int value = 0;
    for (char c : field) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    if (value > 255) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(value);
  }
  return bytes;
}

// The 16-bit groups of one side of "::"; an IPv4 tail counts as two groups when allowed.
bool parseGroups(std::string_view side, bool ipv4TailAllowed, std::vector<std::uint16_t>& groups) {
  if (side.empty()) return true;
  const std::vector<std::string_view> parts = split(side, ':');
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    if (ipv4TailAllowed && i + 1 == parts.size() && part.find('.') != std::string_view::npos) {
      const auto v4 = parseIpv4(part);
      if (!v4) return false;
      groups.push_back(static_cast<std::uint16_t>((*v4)[0] << 8 | (*v4)[1]));
      groups.push_back(static_cast<std::uint16_t>((*v4)[2] << 8 | (*v4)[3]));
      continue;
    }
    if (part.empty() || part.size() > 4) return false;
    unsigned value = 0;
    for (char c : part) {
      const int digit = digitValue(c);
      if (digit > 15) return false;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    groups.push_back(static_cast<std::uint16_t>(value));
  }
  return true;
}

std::optional<Address> parseIpv6(std::string_view text) {
  const std::size_t gap = text.find("::");
  if (gap != std::string_view::npos && text.find("::", gap + 1) != std::string_view::npos)
    return std::nullopt;
  std::vector<std::uint16_t> left, right;
  if (gap == std::string_view::npos) {
    if (!parseGroups(text, true, left) || left.size() != 8) return std::nullopt;
  } else {
    // "::" stands for one or more zero groups.
    if (!parseGroups(text.substr(0, gap), false, left) ||
        !parseGroups(text.substr(gap + 2), true, right) || left.size() + right.size() > 7)
      return std::nullopt;
  }
  std::vector<std::uint16_t> groups = left;
  groups.resize(8 - right.size(), 0);
  groups.insert(groups.end(), right.begin(), right.end());
  Address address{};
  for (std::size_t i = 0; i < 8; ++i) {
    address[2 * i] = static_cast<std::uint8_t>(groups[i] >> 8);
    address[2 * i + 1] = static_cast<std::uint8_t>(groups[i] & 0xFF);
  }
  return address;
}

bool isIpv4Mapped(const Address& address) {
  for (std::size_t i = 0; i < 10; ++i)
    if (address[i] != 0) return false;
  return address[10] == 0xFF && address[11] == 0xFF;
}

}  // namespace

std::optional<Address> referenceParseIp(std::string_view text) {
  text = trimWhiteSpace(text);
  if (text.find(':') != std::string_view::npos) return parseIpv6(text);
  const auto v4 = parseIpv4(text);
  if (!v4) return std::nullopt;
  Address address{};
  address[10] = address[11] = 0xFF;
  for (std::size_t i = 0; i < 4; ++i) address[12 + i] = (*v4)[i];
  return address;
}

std::string referenceFormatIp(const Address& address) {
  if (isIpv4Mapped(address)) {
    return std::to_string(address[12]) + "." + std::to_string(address[13]) + "." +
           std::to_string(address[14]) + "." + std::to_string(address[15]);
  }
  unsigned groups[8];
  for (std::size_t i = 0; i < 8; ++i)
    groups[i] = static_cast<unsigned>(address[2 * i] << 8 | address[2 * i + 1]);
  std::size_t bestStart = 8, bestLength = 0;
  for (std::size_t start = 0; start < 8; ++start) {
    std::size_t length = 0;
    while (start + length < 8 && groups[start + length] == 0) ++length;
    if (length >= 2 && length > bestLength) {
      bestStart = start;
      bestLength = length;
    }
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == bestStart) {
      text += "::";
      i += bestLength - 1;
      continue;
    }
    if (!text.empty() && text.back() != ':') text += ':';
    std::string group;
    for (unsigned value = groups[i]; value != 0 || group.empty(); value /= 16)
      group.insert(group.begin(), kHex[value % 16]);
    text += group;
  }
  return text;
}

ReferenceInteger referenceParseInt(std::string_view text) {
  ReferenceInteger result;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  bool prefixed = false;
  if (text.size() >= 2 && text[0] == '0') {
    const char letter = text[1];
    if (letter == 'x' || letter == 'X') base = 16, prefixed = true;
    else if (letter == 'o' || letter == 'O') base = 8, prefixed = true;
    else if (letter == 'b' || letter == 'B') base = 2, prefixed = true;
    else base = 8;  // the leading 0 itself is one of the octal digits
  }
  if (prefixed) text.remove_prefix(2);
  if (text.empty()) return result;

  // Past 2^63 + 1 the exact value no longer matters: it is out of range either way.
  constexpr unsigned long long kCap = (1ULL << 63) + 1;
  unsigned long long magnitude = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_') {
      const bool afterDigitOrPrefix = i == 0 ? prefixed : text[i - 1] != '_';
      const bool beforeDigit = i + 1 < text.size() && text[i + 1] != '_';
      if (!afterDigitOrPrefix || !beforeDigit) return result;
      continue;
    }
    const int digit = digitValue(text[i]);
    if (digit >= base) return result;
    if (magnitude < kCap) {
      const unsigned __int128 next =
          static_cast<unsigned __int128>(magnitude) * static_cast<unsigned>(base) +
          static_cast<unsigned>(digit);
      magnitude = next > kCap ? kCap : static_cast<unsigned long long>(next);
    }
  }
  const unsigned long long limit = negative ? (1ULL << 63) : (1ULL << 63) - 1;
  if (magnitude > limit) {
    result.result = ReferenceInteger::Result::Range;
    return result;
  }
  result.result = ReferenceInteger::Result::Ok;
  result.value =
      negative ? static_cast<std::int64_t>(0ULL - magnitude) : static_cast<std::int64_t>(magnitude);
  return result;
}

}  // namespace fuzz
