/*
 * Runs the hov program against a FakeController and checks what it prints. runAgainst() starts the
 * controller, runs the program to its end and then collects the recorded requests and the
 * connection count. The remaining functions pick apart text: fatal log lines are split into a time
 * stamp, checked only for its shape, and a message, and header values are read from raw HTTP
 * messages.
 */
#include "hov_run.h"

#include <cctype>
#include <regex>

namespace testsupport {

ProgramResult runHov(const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& extra, ProgramOptions options) {
  // An entry without a value removes the variable, so settings in the environment of whoever runs
  // the tests cannot change the outcome. Entries of the same names in options.env are overridden
  // as well.
  for (const char* name : {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy", "NO_PROXY",
                           "no_proxy", "ALL_PROXY", "all_proxy", "REQUEST_METHOD",
                           "HOV_RETRY_MAX_TIME", "HOV_MAX_TIME", "HOV_DEBUG"})
    options.env[name] = std::nullopt;
  // Applied after the removals, so a test can set one of those variables itself.
  for (const auto& [name, value] : extra) options.env[name] = value;
  return runProgram(hovBinary(), args, options);
}

Outcome runAgainst(const std::string& listenAddress, Routine routine,
                   const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& extra) {
  Outcome outcome;
  // Must be listening before the program starts, or its first connection could be refused.
  FakeController controller(listenAddress, kControllerPort, std::move(routine));
  if (!controller.error().empty()) {
    ADD_FAILURE() << controller.error();
    return outcome;
  }
  outcome.run = runHov(args, extra);
  EXPECT_FALSE(outcome.run.timedOut) << "hov did not end in time";
  EXPECT_EQ(outcome.run.signal, 0) << "hov was killed by signal " << outcome.run.signal;
  // Has to come before connections(), whose count is final only once the accept thread has ended.
  outcome.requests = controller.finish();
  outcome.connections = controller.connections();
  return outcome;
}

Outcome runAgainst(const std::string& listenAddress, Script script,
                   const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& extra) {
  return runAgainst(listenAddress, play(std::move(script)), args, extra);
}

namespace {

// "YYYY/MM/DD HH:MM:SS ", the time stamp that begins a fatal log line.
constexpr std::size_t kStampLength = 20;

// The length is tested first, so a shorter text fails without running the pattern.
bool startsWithStamp(const std::string& text) {
  static const std::regex stamp(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} $)");
  return text.size() >= kStampLength && std::regex_match(text.substr(0, kStampLength), stamp);
}

}  // namespace

::testing::AssertionResult isFatalLogLine(const std::string& text, const std::string& message) {
  // The line must end in a newline whether or not the caller wrote one: "x" and "x\n" both expect
  // "x\n".
  std::string expected = message;
  if (expected.empty() || expected.back() != '\n') expected += '\n';
  if (!startsWithStamp(text))
    return ::testing::AssertionFailure() << "no time stamp at the start of: " << text;
  if (fatalMessage(text) != expected)
    return ::testing::AssertionFailure()
           << "after the time stamp\n  got:  " << fatalMessage(text) << "\n  want: " << expected;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult isFatalLineStartingWith(const std::string& text,
                                                   const std::string& messageStart) {
  if (!startsWithStamp(text))
    return ::testing::AssertionFailure() << "no time stamp at the start of: " << text;
  const std::string message = fatalMessage(text);
  if (message.compare(0, messageStart.size(), messageStart) != 0)
    return ::testing::AssertionFailure()
           << "the message does not begin with \"" << messageStart << "\": " << text;
  // The first newline must also be the last character: "a\nb\n" fails because its first is at 1,
  // not 3.
  if (message.empty() || message.back() != '\n' || message.find('\n') != message.size() - 1)
    return ::testing::AssertionFailure() << "not exactly one line: " << text;
  return ::testing::AssertionSuccess();
}

// Text without a stamp comes back whole, so a failed comparison shows all of it.
std::string fatalMessage(const std::string& text) {
  return startsWithStamp(text) ? text.substr(kStampLength) : text;
}

// Returns the first field of that name, compared without regard to case. A missing field and an
// empty one both give an empty string.
std::string headerValue(std::string_view message, std::string_view name) {
  std::string_view head = message.substr(0, message.find("\r\n\r\n"));
  // Starts at the end of the first line, so the request or status line is never taken for a field.
  std::size_t pos = head.find("\r\n");
  while (pos != std::string_view::npos) {
    std::size_t start = pos + 2;
    pos = head.find("\r\n", start);
    std::string_view line = head.substr(start, pos == std::string_view::npos ? pos : pos - start);
    std::size_t colon = line.find(':');
    // Equal lengths keep the comparison within both texts; a line without a colon gives npos and
    // does not match.
    if (colon == name.size()) {
      bool same = true;
      for (std::size_t i = 0; i < colon; ++i)
        same = same && std::tolower(static_cast<unsigned char>(line[i])) ==
                           std::tolower(static_cast<unsigned char>(name[i]));
      if (same) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        return std::string(value);
      }
    }
  }
  return {};
}

}  // namespace testsupport
