// The check of a TLS server's certificate on Windows: the system's chain engine decides whether
// the chain leads to a root the system trusts and names the host; addresses, which its policy
// check does not compare, are compared here.
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>

#include <optional>
#include <string>

#include "http/url/host.h"

namespace http {

/// None when the chain of `certificate` leads to a root the system trusts, is meant for servers,
/// and names `host` (its address, or its name without the final dot); otherwise the system's
/// reason, as its message text.
std::optional<std::string> untrustedBecause(const CERT_CONTEXT* certificate, const Host& host);

}  // namespace http
