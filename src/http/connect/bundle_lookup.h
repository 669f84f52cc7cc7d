// Bundles of trusted roots looked up, not loaded: the TLS library decodes every certificate it
// loads, and a system's bundle holds well over a hundred of them, of which a verification needs
// one or two. Here the bundles are indexed by subject once, and the certificate store asks the
// index for an issuer's subject when a verification needs it: only the certificates of that
// subject are decoded, and they join the store as if it had held them all along.
#pragma once

#include <openssl/x509_vfy.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace http {

/// A text of PEM certificates, and where it came from (a path, for the trace).
struct PemBundle {
  std::string text;
  std::string source;
};

/// Told a line for the trace: a certificate that was skipped.
using TrustNote = std::function<void(std::string_view line)>;

/// Makes `store` find the certificates of `bundles` by subject, before any lookup added to it
/// later (the hashed folders). Every certificate of one subject (compared as the TLS library
/// compares names) is offered; a damaged one is skipped, told to `note`, and the others stay
/// trusted. Returns how many certificate blocks the bundles hold (0 as well when the store could
/// not take the lookup).
std::size_t lookUpBundles(X509_STORE* store, std::vector<PemBundle> bundles, TrustNote note);

}  // namespace http
