// The certificates of a bundle of trusted roots (a text of PEM blocks), each with the key of its
// subject, read without decoding any certificate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace http {

struct PemCertificate {
  /// The block, from its BEGIN line to its END line (to the end of the text when it has none).
  std::string_view pem;
  /// A "TRUSTED CERTIFICATE": one that carries the TLS library's trust settings after it.
  bool withTrustSettings = false;
  /// The line of its BEGIN line, counted from 1.
  std::size_t line = 0;
  /// subjectKey() of its subject; none when the block does not show it (a damaged block, or
  /// one the TLS library may read in ways this reading does not).
  std::optional<std::uint64_t> subjectKey;
};

/// The certificate blocks of `text` ("CERTIFICATE", "X509 CERTIFICATE", "TRUSTED CERTIFICATE"),
/// in order. Text around them and blocks of other kinds (keys, revocation lists) are left out.
std::vector<PemCertificate> readPemCertificates(std::string_view text);

}  // namespace http
