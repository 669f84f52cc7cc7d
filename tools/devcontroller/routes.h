// What the development controller answers: the instance and policy endpoints.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "request.h"

namespace devcontroller {

struct Reply {
  int status = 200;
  std::string reason = "OK";
  std::string body;
  std::vector<std::pair<std::string, std::string>> fields = {};  // sent after Content-Length
};

/// POST /instance/?hostname=NAME registers NAME; POST /policy/ with the form fields copies,
/// freq, hostname and tool sets its policy. Anything else is 404, 405 or 400 with a short text.
Reply answer(const Request& request);

/// The host name of a registration's instance request (POST /instance/ with a hostname in the
/// query); nothing for any other request.
std::optional<std::string> registeringHost(const Request& request);

/// 503 with a Retry-After of the given seconds: the controller is too busy to register now.
Reply shed(int retryAfterSeconds);

/// The reply as bytes on the wire, with Content-Length and, when closing, Connection: close.
std::string serialize(const Reply& reply, bool keepAlive);

}  // namespace devcontroller
