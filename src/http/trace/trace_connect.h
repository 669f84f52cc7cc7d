// The trace lines of connecting to a name with several addresses: each attempt as it starts,
// each that fails, waits for a descriptor or is closed to make room, and the one that answered
// first. A name with one address has none of them: its one line is the "connected to" line (or
// the failure) that every connection has.
#pragma once

#include "http/connect/staggered_connect.h"
#include "http/trace/trace.h"

namespace http {

/// "trying [::1]:8000 (address 1 of 2)",
/// "trying 127.0.0.1:8000 (address 2 of 2) after 250 ms",
/// "[::1]:8000 (address 1 of 2) failed after 0.3 ms: connect: connection refused",
/// "127.0.0.1:8000 (address 2 of 2) won after 251 ms, 1 other attempt closed",
/// "127.0.0.12:8000 (address 3 of 21) waits for a free descriptor: too many open files",
/// "127.0.0.10:8000 (address 1 of 21) closed unanswered after 500 ms to make room for the next
/// address".
void traceConnectAttempt(const Trace& trace, const ConnectAttemptEvent& event);

}  // namespace http
