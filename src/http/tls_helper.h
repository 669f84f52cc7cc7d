// Where the Linux program finds hov-tls, its TLS client (see tls_posix.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace http {

/// The paths where hov-tls may be for the program at `program`, in the order they are tried:
/// beside it (the build, a tarball), then ../libexec/hov/ from its folder (/usr/bin/hov and
/// /usr/libexec/hov/hov-tls when installed).
std::vector<std::string> tlsHelperCandidates(std::string_view program);

/// The running program's own path: /proc/self/exe, or the path it was started by where /proc is
/// not mounted (a bare root); empty when neither is known.
std::string ownProgramPath();

}  // namespace http
