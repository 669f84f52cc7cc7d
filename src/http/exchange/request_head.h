// The exact bytes of a request head.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace http {

/// Our own identification in the User-Agent field: "hov/<version>".
std::string_view userAgent();

struct RequestHead {
  std::string method;  ///< "POST" or "GET"
  std::string target;  ///< path and query, or the absolute URL when sent to a proxy
  std::string host;    ///< the Host field
  /// Present on requests that carry a body (every POST, also with an empty body).
  std::optional<std::size_t> contentLength;
  /// The request's own fields (Content-Type, Referer, Proxy-Authorization), in any order.
  std::vector<std::pair<std::string, std::string>> fields;
};

/// The request line and the fields in a fixed order: Host, User-Agent, Content-Length, the
/// request's own fields sorted by name, Accept-Encoding: gzip; CR LF line ends and the empty
/// line that ends the head.
std::string requestHeadBytes(const RequestHead& head);

/// The head that asks a proxy for a tunnel to "host:port"; the authorization goes into a
/// Proxy-Authorization field when not empty.
std::string connectHeadBytes(std::string_view hostPort, std::string_view authorization);

}  // namespace http
