// How long the resolver waits for a name server, and how often it asks, as /etc/resolv.conf's
// "options" lines and RES_OPTIONS say (the C library's defaults where they say nothing): read
// here because c-ares 1.18 takes neither from them.
#pragma once

#include <chrono>
#include <string_view>

namespace http {

struct ResolverOptions {
  /// The wait for an answer to the first question; each further round waits twice as long.
  std::chrono::milliseconds timeout{5000};
  /// Rounds of questions to each name server.
  int attempts = 2;
};

/// The "timeout:N" (seconds, 1 to 30) and "attempts:N" (1 to 5) of the "options" lines of a
/// resolv.conf text, then of `environmentOptions` (RES_OPTIONS: the words of an options line,
/// which take the place of the file's); the last one written counts, values out of range are
/// brought within it, and anything unreadable is ignored, as the C library does.
ResolverOptions readResolverOptions(std::string_view resolvConf,
                                    std::string_view environmentOptions = {});

}  // namespace http
