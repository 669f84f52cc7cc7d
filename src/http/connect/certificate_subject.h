// The subject of a certificate read straight from its encoding, without decoding the rest of
// it: enough to index a bundle of trusted roots by subject and decode only the certificates that
// a verification asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace http {

/// Decodes base64 text a piece at a time (white space skipped), so that a reader can stop as soon
/// as it has what it needs.
class Base64Reader {
 public:
  explicit Base64Reader(std::string_view text) : text_(text) {}
  /// Appends to `out` until it holds `want` bytes or the text or its padding ends. False on a
  /// character outside the alphabet.
  bool readUpTo(std::size_t want, std::string& out);
  /// True once the text or its padding has ended.
  bool ended() const { return ended_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  unsigned bits_ = 0;
  int pending_ = 0;  // bits decoded and not yet out
  bool ended_ = false;
};

/// Where the subject name stands in the DER encoding of a certificate, of which `der` may hold
/// only the beginning.
struct SubjectSearch {
  enum Outcome { Found, NeedMore, Malformed } outcome = Malformed;
  std::size_t begin = 0;  ///< where the subject's encoding starts, when found
  std::size_t size = 0;   ///< its size, header included
};
SubjectSearch locateSubject(std::string_view der);

/// A number that two names equal under the TLS library's name comparison always share (that
/// comparison ignores case and runs of spaces in text values, and the string type they are
/// written in), and that different names rarely do: the attribute types by relative
/// distinguished name, and the lower-case letters and digits of each text value. `name` is the
/// encoding of a name; none when it is not a sequence of sets of attributes, or when a value is
/// not a text written whole (UTF8String, PrintableString, T61String, IA5String, NumericString,
/// BMPString, UniversalString, each in one piece): the library may take such a value for another
/// one written otherwise, so only the library can compare it.
std::optional<std::uint64_t> subjectKey(std::string_view name);

}  // namespace http
