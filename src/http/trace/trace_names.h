// The trace line of a file that a name lookup went on without.
#pragma once

#include "http/connect/resolver.h"
#include "http/trace/trace.h"

namespace http {

/// "lookup ctl: skipped /dev/zero (HOSTALIASES): not a regular file",
/// "lookup proxy.corp: skipped /etc/hosts: larger than 16 MiB"; the path as traceText shows it.
void traceSkippedResolverFile(const Trace& trace, const SkippedResolverFile& file);

}  // namespace http
