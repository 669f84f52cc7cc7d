// Trusted roots looked up, not loaded: the TLS library decodes every certificate it loads, and a
// system's bundle holds well over a hundred of them, of which a verification needs one or two.
// Here the bundles are indexed by subject once, and the certificate store asks the index for an
// issuer's subject when a verification needs it: only the certificates of that subject are
// decoded, and they join the store as if it had held them all along. The hashed folders are read
// the same way, a file at a time, as the library's own folder lookup reads them.
#pragma once

#include <openssl/x509_vfy.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace http {

/// A text of PEM certificates, and where it came from (a path, for the trace).
struct PemBundle {
  std::string text;
  std::string source;
};

/// Where the trusted roots of a run come from, in the order they are used.
struct TrustSources {
  std::string bundleFile;            ///< a file of PEM certificates; empty: none
  std::vector<PemBundle> bundles;    ///< texts of PEM certificates, after the file's
  std::vector<std::string> folders;  ///< folders of certificates under their hash names
};

/// What the trusted roots of one run may read: bounds that hold every distribution's bundle
/// (a few hundred kilobytes, a few hundred certificates) many times over.
struct TrustLimits {
  std::size_t bytes = std::size_t{8} << 20;  ///< of the bundle file and the folders' files
  std::size_t certificates = 8192;           ///< certificate blocks, of every source
  std::size_t folderFiles = 1024;            ///< files read from the folders
  std::size_t ofOneSubject = 64;             ///< certificates offered for one subject
};

/// Told a line for the trace: what happened (a certificate skipped as damaged, a bound reached)
/// and the path it happened in, which the trace shows escaped.
using TrustNote = std::function<void(std::string_view what, std::string_view path)>;

/// Makes `store` find the certificates of `sources` by subject, before any lookup added to it
/// later. Every certificate of one subject (compared as the TLS library compares names) is
/// offered: those of the bundles first, and only when they hold none, those of the folders'
/// files of that subject's hash name. No pass phrase is ever asked for: an encrypted block is a
/// damaged one. A damaged certificate is skipped, told to `note`, and the others stay trusted.
/// Files are read within `limits` and before `deadline`; past either, what was read is used and
/// `note` is told. Returns how many certificate blocks the bundles hold (0 as well when the
/// store could not take the lookup).
std::size_t lookUpBundles(X509_STORE* store, TrustSources sources, TrustNote note,
                          const TrustLimits& limits = {},
                          std::optional<std::chrono::steady_clock::time_point> deadline = {});

}  // namespace http
