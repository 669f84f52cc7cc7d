// What hov-tls and hov say to each other over their socket pair. Shared by both programs.
//
// hov-tls starts with a status line: "OK\n" when the handshake succeeded, else the cause of the
// failure (one line, as it is printed) and nothing more. After "OK" it sends frames of what the
// server sent: a data frame, then, once, the end of the stream or the failure that ended it.
// hov sends the plain bytes of its requests unframed; when it closes its end, hov-tls drops the
// connection and exits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace http::tls_helper {

/// The program's name, and where hov puts what it hands over to it.
constexpr const char* kProgramName = "hov-tls";
constexpr int kServerSocket = 3;   ///< the connected TCP socket to the server (or the tunnel)
constexpr int kPlainSocket = 4;    ///< hov's end of the plain stream
constexpr int kExtraRootsFile = 5;  ///< PEM certificates to trust besides the system's (tests)
/// The last argument when kExtraRootsFile is handed over.
constexpr const char* kExtraRootsArgument = "--extra-roots-on-fd-5";

constexpr const char* kHandshakeDone = "OK";
/// A status line longer than this is not one.
constexpr std::size_t kStatusLimit = 4096;

/// The first byte of a frame. Data is followed by its length (4 bytes, most significant first)
/// and the bytes; a failure by the system's error number (4 bytes, most significant first).
enum Frame : char { kData = 'D', kEnd = 'E', kFailure = 'X' };

inline void putNumber(char* into, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) into[i] = static_cast<char>(value >> (24 - 8 * i));
}

inline std::uint32_t getNumber(const char* from) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(from[i]);
  return value;
}

}  // namespace http::tls_helper
