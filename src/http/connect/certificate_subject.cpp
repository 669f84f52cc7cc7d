#include "http/connect/certificate_subject.h"

#include <array>
#include <iterator>

namespace http {

namespace {

constexpr unsigned char kSequence = 0x30;
constexpr unsigned char kSet = 0x31;
constexpr unsigned char kObjectIdentifier = 0x06;
constexpr unsigned char kInteger = 0x02;
constexpr unsigned char kVersion = 0xA0;  // [0], before the serial number

// The header of one DER element: its tag, its length, and how many bytes they take.
struct Header {
  unsigned char tag = 0;
  std::size_t headerSize = 0;
  std::size_t length = 0;
  std::size_t size() const { return headerSize + length; }
};

enum class Read { Ok, Short, Bad };

// Reads the header at `at`. Short when `der` ends inside it; Bad for what a certificate never
// holds (tags of several bytes, lengths left open or of more than four bytes).
Read readHeader(std::string_view der, std::size_t at, Header& header) {
  if (at + 2 > der.size()) return Read::Short;
  header.tag = static_cast<unsigned char>(der[at]);
  if ((header.tag & 0x1f) == 0x1f) return Read::Bad;
  const auto first = static_cast<unsigned char>(der[at + 1]);
  if (first < 0x80) {
    header.headerSize = 2;
    header.length = first;
    return Read::Ok;
  }
  const std::size_t bytes = first & 0x7f;
  if (bytes == 0 || bytes > 4) return Read::Bad;
  if (at + 2 + bytes > der.size()) return Read::Short;
  header.headerSize = 2 + bytes;
  header.length = 0;
  for (std::size_t i = 0; i < bytes; ++i)
    header.length = header.length << 8 | static_cast<unsigned char>(der[at + 2 + i]);
  return Read::Ok;
}

// Each byte's value in base64, or what else it is.
constexpr unsigned char kSkipped = 64, kPadding = 65, kOutside = 255;
constexpr auto kBase64 = [] {
  std::array<unsigned char, 256> values{};
  values.fill(kOutside);
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (unsigned char i = 0; i < 64; ++i) values[static_cast<unsigned char>(alphabet[i])] = i;
  for (const char c : {' ', '\t', '\r', '\n'}) values[static_cast<unsigned char>(c)] = kSkipped;
  values['='] = kPadding;
  return values;
}();

// FNV-1a, 64 bits.
constexpr std::uint64_t kHashStart = 14695981039346656037ull;
std::uint64_t mix(std::uint64_t hash, unsigned char byte) {
  return (hash ^ byte) * 1099511628211ull;
}
std::uint64_t mixAll(std::uint64_t hash, std::string_view bytes) {
  for (char c : bytes) hash = mix(hash, static_cast<unsigned char>(c));
  return hash;
}

// How many bytes a character of a text type takes; 0 for every other type. The library
// compares text values converted to UTF-8, in lower case, without leading, trailing or repeated
// spaces. A value of another type it compares by its encoding, which some types do not keep as
// they are written (a BIT STRING's unused bits, a string written in pieces): such a name gets
// no key, and is compared by the library itself.
std::size_t characterSize(unsigned char tag) {
  switch (tag) {
    case 0x0c:  // UTF8String: an ASCII character is one byte, and no byte of any other
    case 0x12:  // NumericString (compared as written: its key is coarser than the library)
    case 0x13:  // PrintableString
    case 0x14:  // T61String, read as Latin-1
    case 0x16:  // IA5String
      return 1;
    case 0x1e:  // BMPString
      return 2;
    case 0x1c:  // UniversalString
      return 4;
    default: return 0;
  }
}

// One attribute's share of the key: its type, and the ASCII letters (in lower case) and digits
// of its text value, which case folding and the folding of spaces leave in place. None for a
// value that is not text.
std::optional<std::uint64_t> attributeHash(std::string_view type, unsigned char tag,
                                           std::string_view value) {
  const std::size_t unit = characterSize(tag);
  if (unit == 0) return std::nullopt;
  std::uint64_t hash = mix(mixAll(kHashStart, type), static_cast<unsigned char>(type.size()));
  for (std::size_t at = 0; at + unit <= value.size(); at += unit) {
    bool ascii = true;
    for (std::size_t i = 0; i + 1 < unit; ++i) ascii = ascii && value[at + i] == 0;
    const char c = value[at + unit - 1];
    if (!ascii) continue;
    if (c >= 'A' && c <= 'Z') hash = mix(hash, static_cast<unsigned char>(c - 'A' + 'a'));
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) hash = mix(hash, c);
  }
  return hash;
}

// Reads an element of `tag` that starts at `at` and lies within `end`; moves `at` into it.
bool enter(std::string_view der, std::size_t& at, std::size_t end, unsigned char tag,
           Header& header) {
  if (readHeader(der, at, header) != Read::Ok || header.tag != tag || at + header.size() > end)
    return false;
  at += header.headerSize;
  return true;
}

// The share of one relative distinguished name (a set of attributes, in any order); at `at`
// moves past it. Returns false when it is not a set of (type, value) pairs of text values.
bool setHash(std::string_view name, std::size_t& at, std::size_t end, std::uint64_t& sum,
             bool& empty) {
  Header set;
  if (!enter(name, at, end, kSet, set)) return false;
  const std::size_t setEnd = at + set.length;
  sum = 0;
  empty = at == setEnd;
  while (at < setEnd) {
    Header attribute, type, value;
    if (!enter(name, at, setEnd, kSequence, attribute)) return false;
    const std::size_t attributeEnd = at + attribute.length;
    if (!enter(name, at, attributeEnd, kObjectIdentifier, type)) return false;
    const std::string_view typeBytes = name.substr(at, type.length);
    at += type.length;
    if (readHeader(name, at, value) != Read::Ok || at + value.size() != attributeEnd) return false;
    const std::optional<std::uint64_t> share =
        attributeHash(typeBytes, value.tag, name.substr(at + value.headerSize, value.length));
    if (!share) return false;
    // Sums commute: the set's order does not count, as the library compares sets sorted.
    sum += *share;
    at = attributeEnd;
  }
  return true;
}

}  // namespace

bool Base64Reader::readUpTo(std::size_t want, std::string& out) {
  out.reserve(want);
  while (out.size() < want && !ended_) {
    // Four characters of the alphabet at a whole byte make three bytes at once: the common case.
    if (pending_ == 0 && at_ + 4 <= text_.size()) {
      const unsigned a = kBase64[static_cast<unsigned char>(text_[at_])];
      const unsigned b = kBase64[static_cast<unsigned char>(text_[at_ + 1])];
      const unsigned c = kBase64[static_cast<unsigned char>(text_[at_ + 2])];
      const unsigned d = kBase64[static_cast<unsigned char>(text_[at_ + 3])];
      if ((a | b | c | d) < 64) {
        const unsigned group = a << 18 | b << 12 | c << 6 | d;
        const char bytes[] = {static_cast<char>(group >> 16), static_cast<char>(group >> 8 & 0xff),
                              static_cast<char>(group & 0xff)};
        out.append(bytes, 3);
        at_ += 4;
        continue;
      }
    }
    if (at_ == text_.size()) {
      ended_ = true;
      break;
    }
    const unsigned char value = kBase64[static_cast<unsigned char>(text_[at_++])];
    if (value == kOutside) return false;
    if (value == kSkipped) continue;
    if (value == kPadding) {
      ended_ = true;
      break;
    }
    bits_ = bits_ << 6 | value;
    pending_ += 6;
    if (pending_ >= 8) {
      pending_ -= 8;
      out.push_back(static_cast<char>(bits_ >> pending_ & 0xff));
    }
  }
  return true;
}

SubjectSearch locateSubject(std::string_view der) {
  // Certificate: SEQUENCE { tbsCertificate SEQUENCE { [0] version OPTIONAL, serialNumber,
  // signature, issuer, validity, subject, ... }, ... }
  SubjectSearch search;
  Header certificate, toBeSigned, field;
  Read read = readHeader(der, 0, certificate);
  if (read == Read::Ok && certificate.tag != kSequence) read = Read::Bad;
  if (read == Read::Ok) read = readHeader(der, certificate.headerSize, toBeSigned);
  std::size_t at = certificate.headerSize + toBeSigned.headerSize;
  const std::size_t end = at + toBeSigned.length;
  if (read == Read::Ok && (toBeSigned.tag != kSequence || end > certificate.size()))
    read = Read::Bad;
  // The version when it is there, then the serial number, the signature's algorithm, the issuer,
  // the validity, and the subject.
  constexpr unsigned char kFields[] = {kInteger, kSequence, kSequence, kSequence, kSequence};
  for (std::size_t next = 0; read == Read::Ok && next < std::size(kFields); ++next) {
    read = readHeader(der, at, field);
    if (read == Read::Ok && next == 0 && field.tag == kVersion && at + field.size() <= end) {
      at += field.size();
      read = readHeader(der, at, field);
    }
    if (read == Read::Ok && (field.tag != kFields[next] || at + field.size() > end))
      read = Read::Bad;
    if (read == Read::Ok && next + 1 < std::size(kFields)) at += field.size();
  }
  if (read == Read::Ok && at + field.size() > der.size()) read = Read::Short;
  search.outcome = read == Read::Ok      ? SubjectSearch::Found
                   : read == Read::Short ? SubjectSearch::NeedMore
                                         : SubjectSearch::Malformed;
  search.begin = at;
  search.size = field.size();
  return search;
}

std::optional<std::uint64_t> subjectKey(std::string_view name) {
  std::size_t at = 0;
  Header sequence;
  if (!enter(name, at, name.size(), kSequence, sequence) || at + sequence.length != name.size())
    return std::nullopt;
  std::uint64_t key = kHashStart;
  while (at < name.size()) {
    std::uint64_t sum = 0;
    bool empty = false;
    if (!setHash(name, at, name.size(), sum, empty)) return std::nullopt;
    // An empty set adds no attribute, and the library's comparison does not see it.
    if (empty) continue;
    for (int shift = 0; shift < 64; shift += 8)
      key = mix(key, static_cast<unsigned char>(sum >> shift));
  }
  return key;
}

}  // namespace http
