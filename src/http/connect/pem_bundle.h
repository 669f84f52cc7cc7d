// The certificates of a bundle of trusted roots (a text of PEM blocks), each with the key of its
// subject, read without decoding any certificate.
//
// The text is cut into blocks as the TLS library's loader reads a file, so that a bundle it
// loads gives the same blocks here: a line is read at most 254 bytes at a time, and what it
// holds ends at its first NUL byte; a line that starts with a NUL byte ends the text; trailing
// blanks (and control bytes) of BEGIN and END lines are ignored; a UTF-8 byte-order mark is
// skipped before the text's first line and before the line after an END line. Where the library
// would give up on the whole file, the damage stays in its block: a BEGIN line always starts a
// new block, so a block cut short hides nothing after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace http {

struct PemCertificate {
  /// The block, from its BEGIN line to its END line (to where it was cut short when it has none).
  std::string_view pem;
  /// A "TRUSTED CERTIFICATE": one that carries the TLS library's trust settings after it.
  bool withTrustSettings = false;
  /// The line of its BEGIN line, counted from 1.
  std::size_t line = 0;
  /// False when the block has no END line of its name (the next BEGIN line, the end of the
  /// text or another END line came first): the library can read nothing from it.
  bool whole = false;
  /// subjectKey() of its subject; none when the block does not show it (a damaged block, or
  /// one the TLS library may read in ways this reading does not).
  std::optional<std::uint64_t> subjectKey;
  /// The encoding of its subject when the block shows it but it has no key (a name written in
  /// pieces, a value that is not text): only the TLS library can compare it.
  std::string subjectWithoutKey;
};

struct PemReading {
  /// The certificate blocks ("CERTIFICATE", "X509 CERTIFICATE", "TRUSTED CERTIFICATE"), in
  /// order. Text around them and blocks of other kinds (keys, revocation lists) are left out.
  std::vector<PemCertificate> certificates;
  /// True when the text held more than the certificates asked for, which were left out.
  bool cut = false;
};

/// The certificate blocks of `text`, at most `most` of them.
PemReading readPemCertificates(std::string_view text, std::size_t most = SIZE_MAX);

}  // namespace http
