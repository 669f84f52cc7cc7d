/*
 * Words one connection attempt event as one trace line. The address with its place in the list and
 * the elapsed time are prepared first, then the event's kind decides the sentence around them.
 */
#include "http/trace/trace_connect.h"

#include "http/connect/socket_errors.h"
#include "http/url/url.h"

namespace http {

void traceConnectAttempt(const Trace& trace, const ConnectAttemptEvent& event) {
  // Leaves before any text is built when tracing is off or the name has a single address.
  if (!trace.steps() || event.count < 2) return;
  const std::string address = hostPort(event.endpoint.address().to_string(), event.endpoint.port());
  const std::string which = address + " (address " + std::to_string(event.number) + " of " +
                            std::to_string(event.count) + ")";
  const std::string after = traceDuration(event.elapsed);
  switch (event.kind) {
    case ConnectAttemptEvent::Kind::Started:
      // The first address has nothing before it to wait for, so its line carries no time.
      trace.line("trying " + which + (event.number > 1 ? " after " + after : ""));
      return;
    case ConnectAttemptEvent::Kind::Failed:
      trace.line(which + " failed after " + after + ": " + connectFailure(event.error));
      return;
    case ConnectAttemptEvent::Kind::Connected: {
      // With othersClosed at 0 the line ends after the time; 1 adds "1 other attempt closed", 2
      // adds "2 other attempts closed".
      std::string text = which + " won after " + after;
      if (event.othersClosed > 0)
        text += ", " + std::to_string(event.othersClosed) +
                (event.othersClosed == 1 ? " other attempt closed" : " other attempts closed");
      trace.line(text);
      return;
    }
    case ConnectAttemptEvent::Kind::NoDescriptor:
      trace.line(which + " waits for a free descriptor: " + socketErrorText(event.error));
      return;
    case ConnectAttemptEvent::Kind::GivenUp:
      trace.line(which + " closed unanswered after " + after +
                 " to make room for the next address");
      return;
  }
}

}  // namespace http
