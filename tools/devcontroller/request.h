// Reading HTTP/1.1 requests off a byte stream, as far as the development controller needs:
// a request line, header fields, and a body framed by Content-Length or chunked encoding.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace devcontroller {

struct Request {
  std::string method;
  std::string target;                          // path and query as sent
  std::string version;                         // "HTTP/1.1"
  std::map<std::string, std::string> headers;  // names lower-cased; the last repeat wins
  std::string body;

  /// The field's value, or empty when absent.
  std::string header(std::string_view lowerName) const;
  /// False when the client asked to close, or spoke HTTP/1.0 without keep-alive.
  bool keepAlive() const;
};

enum class ParseStatus { Complete, NeedMore, Malformed };

struct ParseResult {
  ParseStatus status = ParseStatus::NeedMore;
  Request request;
  std::size_t consumed = 0;  // bytes of the buffer the complete request took
  std::string problem;       // what was wrong, when Malformed
};

/// Parses one request from the front of the buffer. NeedMore until the head and the whole
/// body are there; Malformed with a reason for a request this server cannot read.
ParseResult parseRequest(std::string_view buffer);

/// Decodes a query or form component: "+" is a space, %XX a byte; a stray "%" stays as is.
std::string decodeComponent(std::string_view text);

/// The decoded key=value pairs of a query or form body; the first value of a repeated key wins.
std::map<std::string, std::string> decodeForm(std::string_view text);

}  // namespace devcontroller
