// What the development controller answers: the instance and policy endpoints.
#pragma once

#include <string>

#include "request.h"

namespace devcontroller {

struct Reply {
  int status = 200;
  std::string reason = "OK";
  std::string body;
};

/// POST /instance/?hostname=NAME registers NAME; POST /policy/ with the form fields copies,
/// freq, hostname and tool sets its policy. Anything else is 404, 405 or 400 with a short text.
Reply answer(const Request& request);

/// The reply as bytes on the wire, with Content-Length and, when closing, Connection: close.
std::string serialize(const Reply& reply, bool keepAlive);

}  // namespace devcontroller
