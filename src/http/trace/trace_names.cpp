#include "http/trace/trace_names.h"

namespace http {

void traceSkippedResolverFile(const Trace& trace, const SkippedResolverFile& file) {
  if (!trace.steps()) return;
  std::string line = "lookup " + traceText(file.name) + ": skipped " + traceText(file.path);
  if (!file.setting.empty()) line += " (" + std::string(file.setting) + ")";
  trace.line(line + ": " + file.problem);
}

}  // namespace http
