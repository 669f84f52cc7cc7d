/*
 * Turns the client's steps into prefixed lines and hands them to the sink, one call per line or
 * per batch. traceTextWithin and traceField build on traceText, cutting, hiding or trimming a
 * value before it is quoted. These formatters do not look at the trace level; that check is left
 * to their callers.
 */
#include "http/trace/trace.h"

#include <cstdio>

#include "text/ascii.h"
#include "http/url/url.h"
#include "text/quote.h"
#include "text/unicode.h"

namespace http {

void Trace::line(std::string_view text) const {
  if (!steps()) return;
  std::string whole = "hov: ";
  whole += text;
  whole += '\n';
  sink_(whole);
}

void Trace::lines(const std::vector<std::string>& texts) const {
  if (!steps() || texts.empty()) return;
  std::size_t size = 0;
  // The 6 is the five characters of "hov: " plus the line feed.
  for (const std::string& text : texts) size += text.size() + 6;
  std::string whole;
  whole.reserve(size);
  for (const std::string& text : texts) {
    whole += "hov: ";
    whole += text;
    whole += '\n';
  }
  sink_(whole);
}

std::string traceText(std::string_view text) {
  std::string quoted = text::quote(text);
  // Quoting that escapes nothing adds just the two quotes: abc grows from 3 to 5 bytes and is
  // returned bare. An escape makes it longer still, and the quoted form is kept.
  if (quoted.size() == text.size() + 2) return std::string(text);
  return quoted;
}

std::string traceTextWithin(std::string_view text, std::size_t limit) {
  const std::size_t kept = text::utf8PrefixLength(text, limit);
  std::string shown = traceText(text.substr(0, kept));
  // Counts bytes of the original text, not of the quoted form: 10 ASCII characters with a limit of
  // 4 report 6 left out.
  if (kept < text.size()) shown += text::leftOutText(text.size() - kept, "byte");
  return shown;
}

std::string traceField(std::string_view name, std::string_view value, std::size_t leftOut) {
  const std::string lower = text::lowerAscii(name);
  const bool secret = lower == "authorization" || lower == "proxy-authorization";
  // Returns before leftOut is used, so a hidden value does not give away anything about its
  // length.
  if (secret) return traceText(name) + ": ***";
  // A redirect's target as the trace shows every URL: without its user info.
  std::string text =
      traceText(name) + ": " + traceText(lower == "location" ? withoutUserInfo(value) : value);
  if (leftOut > 0) text += text::leftOutText(leftOut, "byte");
  return text;
}

std::string traceBody(std::string_view body) {
  std::string text = "body (" + std::to_string(body.size()) + " bytes";
  if (body.size() > kTracedBodyBytes) text += ", the first " + std::to_string(kTracedBodyBytes);
  return text + "): " + text::quote(body.substr(0, kTracedBodyBytes));
}

std::string traceDuration(std::chrono::nanoseconds duration) {
  const double ms = static_cast<double>(duration.count()) / 1e6;
  char text[32];
  // The unit is chosen before rounding, so 9.96 ms prints as "10.0 ms" and 999.7 ms as "1000 ms",
  // while 1420 ms becomes "1.42 s".
  if (ms < 10) std::snprintf(text, sizeof text, "%.1f ms", ms);
  else if (ms < 1000) std::snprintf(text, sizeof text, "%.0f ms", ms);
  else std::snprintf(text, sizeof text, "%.2f s", ms / 1000);
  return text;
}

}  // namespace http
