// Reading one reply from a connection: interim replies, the limit on reply heads, message
// framing (Content-Length, chunked, until close) and gzip decoding of the body.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "http/connect/transport.h"

namespace http {

/// The status lines and header fields of all replies of one exchange together, interim
/// replies included, may take this many bytes (line ends and the empty lines included).
constexpr std::size_t kReplyHeadLimit = 10 * 1024 * 1024;

/// A reply body, decoded, may take this many bytes: far above any controller's reply, and
/// small enough that a reply cannot exhaust a small machine's memory.
constexpr std::size_t kReplyBodyLimit = 16 * 1024 * 1024;

/// What a reply keeps for the trace, however much the server sent: the first 100 header
/// fields; of the reason phrase and of each field's name and value, the first 1 KiB (never
/// cutting a character in two).
constexpr std::size_t kKeptFields = 100;
constexpr std::size_t kKeptTextBytes = 1024;

/// A header field as kept for the trace.
struct KeptField {
  std::string name;
  std::string value;
  std::size_t leftOut = 0;  ///< bytes of the name and the value that were not kept
};

struct ReadReply {
  int status = 0;
  std::string body;               ///< decoded when the reply says Content-Encoding: gzip
  std::string location;           ///< the first Location field's value, or empty
  std::string retryAfter;         ///< the first Retry-After field's value, or empty
  std::string reason;             ///< the reason phrase of the status line, as far as it is kept
  std::size_t reasonLeftOut = 0;  ///< bytes of the reason phrase that were not kept
  /// The header fields as received, as far as they are kept, when the read was asked to keep
  /// them; and how many more fields there were.
  std::vector<KeptField> fields;
  std::size_t fieldsLeftOut = 0;
  /// True when the reply was read to its end and the connection can carry another request.
  bool reusable = false;
};

struct ReplyOutcome {
  bool ok = false;
  ReadReply reply;
  std::string cause;  ///< when not ok: "unexpected EOF", "malformed HTTP response", ...
};

struct ReplyReadOptions {
  /// The budget for all reply heads of this exchange.
  std::size_t headLimit = kReplyHeadLimit;
  /// The reply has no body whatever its fields say (the reply to CONNECT).
  bool headOnly = false;
  /// Keep the header fields of the reply (for the trace).
  bool keepFields = false;
  /// The most bytes the body may take once decoded.
  std::size_t bodyLimit = kReplyBodyLimit;
};

/// Reads replies until one that is not an interim reply (1xx other than 101) and returns it.
/// Fails when the connection ends or breaks before a complete head, when a head is malformed
/// or the heads exceed the budget. Once the head is in, a read error, an early end or a
/// damaged gzip stream only ends the body: the bytes until then are the body, and the
/// connection is not reusable. A read that passes the connection's deadline fails the read
/// wherever it comes, in the body too. A body that would take more than the body limit fails
/// the read: "reply body exceeds 16 MiB".
ReplyOutcome readReply(Transport& transport, const ReplyReadOptions& options = {});

}  // namespace http
