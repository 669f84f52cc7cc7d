/*
 * Formats the steps of an exchange, from the choice of proxy to a redirect, and passes the result
 * to the trace. Requests are parsed back from the raw bytes, while replies come already split into
 * fields. Both gather their lines in a vector and write them with one lines() call, so a message's
 * details stay together. URLs lose their user info before they are quoted.
 */
#include "http/trace/trace_exchange.h"

#include "http/url/url.h"
#include "text/quote.h"

namespace http {

void traceProxy(const Trace& trace, std::string_view url, const ProxyChoice& choice) {
  if (!trace.steps()) return;
  const std::string destination = traceText(withoutUserInfo(url));
  if (!choice.proxy) {
    trace.line("no proxy for " + destination + ": " + choice.reason);
    return;
  }
  // The proxy as host and port only: the setting itself may hold credentials.
  const std::string proxy = std::string("http://") +
                            (choice.proxy->authorization.empty() ? "" : "***@") +
                            hostPort(choice.proxy->host.text, choice.proxy->port);
  trace.line("proxy " + traceText(proxy) + " for " + destination + ": " + choice.reason);
}

void traceRequest(const Trace& trace, std::string_view requestBytes) {
  if (!trace.steps()) return;
  // The head stops before the blank line, so its last field has no line end of its own. Without a
  // blank line, npos makes the whole input the head, and no body is traced.
  const std::size_t headEnd = requestBytes.find("\r\n\r\n");
  std::string_view head = requestBytes.substr(0, headEnd);
  const std::size_t lineEnd = head.find("\r\n");
  std::vector<std::string> lines{"> " + traceText(withoutUserInfo(head.substr(0, lineEnd)))};
  // A head without a line end is just the request line; the empty view then skips the field loop.
  head = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
  while (trace.details() && !head.empty()) {
    const std::size_t end = head.find("\r\n");
    const std::string_view field = head.substr(0, end);
    const std::size_t colon = field.find(':');
    std::string_view value = colon == std::string_view::npos ? "" : field.substr(colon + 1);
    // Drops the single space after the colon, since traceField puts back its own ": "; further
    // spaces stay part of the value.
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    lines.push_back("> " + traceField(field.substr(0, colon), value));
    head = end == std::string_view::npos ? std::string_view() : head.substr(end + 2);
  }
  // The body starts 4 bytes after headEnd, past the blank line. A request that ends there gets no
  // body line.
  if (trace.details() && headEnd != std::string_view::npos && headEnd + 4 < requestBytes.size())
    lines.push_back("> " + traceBody(requestBytes.substr(headEnd + 4)));
  trace.lines(lines);
}

void traceReply(const Trace& trace, const ReadReply& reply, std::chrono::nanoseconds took) {
  if (!trace.steps()) return;
  std::string status = "< " + std::to_string(reply.status);
  if (!reply.reason.empty()) status += " " + traceText(reply.reason);
  // The reason was shortened before it came here, so the lost bytes are counted by the reader's
  // own number.
  if (reply.reasonLeftOut > 0) status += text::leftOutText(reply.reasonLeftOut, "byte");
  std::vector<std::string> lines{status + " in " + traceDuration(took)};
  if (trace.details()) {
    for (const KeptField& field : reply.fields)
      lines.push_back("< " + traceField(field.name, field.value, field.leftOut));
    if (reply.fieldsLeftOut > 0)
      lines.push_back("< " + text::leftOutText(reply.fieldsLeftOut, "field"));
    // Unlike a request, a reply gets its body line even when empty: "body (0 bytes)".
    lines.push_back("< " + traceBody(reply.body));
  }
  trace.lines(lines);
}

void traceRedirect(const Trace& trace, int status, const PlannedRequest& next) {
  if (!trace.steps()) return;
  trace.line("redirect " + std::to_string(status) + " to " + traceText(withoutUserInfo(next.url)) +
             ": " + next.method);
}

}  // namespace http
