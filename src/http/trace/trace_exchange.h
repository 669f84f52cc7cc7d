// The trace lines of an exchange's steps: the proxy choice, each request, each reply, each
// redirect. Level 1 shows the request line and the status; level 2 adds the header fields and
// the start of each body.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "http/url/proxy.h"
#include "http/exchange/redirect.h"
#include "http/exchange/reply_reader.h"
#include "http/trace/trace.h"

namespace http {

/// "proxy http://***@10.0.0.1:3128 for http://...: from HTTP_PROXY", or "no proxy for ...".
void traceProxy(const Trace& trace, std::string_view url, const ProxyChoice& choice);

/// "> POST /instance/?hostname=web1 HTTP/1.1", then (level 2) "> Host: ..." for each field,
/// Authorization values hidden, and "> body (...)" when there is one.
void traceRequest(const Trace& trace, std::string_view requestBytes);

/// "< 503 Service Unavailable in 1.2 ms", then (level 2) the fields and the body.
void traceReply(const Trace& trace, const ReadReply& reply, std::chrono::nanoseconds took);

/// "redirect 302 to http://...: GET".
void traceRedirect(const Trace& trace, int status, const PlannedRequest& next);

}  // namespace http
