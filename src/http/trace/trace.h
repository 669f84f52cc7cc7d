// The client's trace of what it does, for an administrator finding out why a run failed: one
// line per step on standard error, each starting with "hov: ". The trace never shows a secret
// (credentials, Authorization values), and shows text from the server escaped, so that it
// cannot act on the terminal.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace http {

class Trace {
 public:
  /// Receives each finished line, "hov: " and the line feed included.
  using Sink = std::function<void(std::string_view line)>;

  /// No trace.
  Trace() = default;
  /// Level 1 traces each step; level 2 adds header fields and the start of each body.
  Trace(int level, Sink sink) : level_(level), sink_(std::move(sink)) {}

  bool steps() const { return level_ >= 1 && sink_; }
  bool details() const { return level_ >= 2 && sink_; }

  /// Writes "hov: <text>\n" in one piece, when tracing.
  void line(std::string_view text) const;
  /// Writes each text as line() does, all in one piece: a reply's details cost one write.
  void lines(const std::vector<std::string>& texts) const;

 private:
  int level_ = 0;
  Sink sink_;
};

/// How many bytes of a body the detailed trace shows.
constexpr std::size_t kTracedBodyBytes = 2048;

/// Text from outside as the trace shows it: unchanged when quoting would only add the quotes,
/// else quoted by the program's quoting rule (so a bare text never holds '"' or '\').
std::string traceText(std::string_view text);

/// traceText of at most the first `limit` bytes of the text (never cutting a character in two),
/// then "… (N more bytes)" when it was longer.
std::string traceTextWithin(std::string_view text, std::size_t limit);

/// "Name: value" for the trace; the value of Authorization and Proxy-Authorization is "***",
/// a Location value is shown without its user info. A field shortened before the trace got it
/// says how many bytes it lost ("… (N more bytes)"), unless its value is hidden.
std::string traceField(std::string_view name, std::string_view value, std::size_t leftOut = 0);

/// "body (N bytes): "..."", quoted, with at most the first 2 KiB.
std::string traceBody(std::string_view body);

/// A time taken, for people: "0.4 ms", "12 ms", "1.42 s".
std::string traceDuration(std::chrono::nanoseconds duration);

}  // namespace http
