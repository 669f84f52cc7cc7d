// One certificate of a PEM text decoded as the TLS library's loader decodes it from a file,
// without ever asking for a pass phrase.
#pragma once

#include <openssl/x509.h>

#include <string_view>

namespace http {

/// The certificate of the PEM block that `block` starts with, read as the library reads a file
/// (a line at most 254 bytes at a time, each ending at its first NUL byte); with the trust
/// settings after it when `withTrustSettings` ("TRUSTED CERTIFICATE"). Null when it cannot be
/// read, an encrypted block included: no pass phrase is ever asked for. Leaves nothing in the
/// library's error queue. The caller frees it.
X509* readPemCertificate(std::string_view block, bool withTrustSettings);

/// The pass-phrase callback of every PEM read of the program: it refuses, so that no read ever
/// falls back to the library's own, which asks on the terminal and reads standard input.
int refusePassPhrase(char* buffer, int size, int writing, void* data);

}  // namespace http
