#include "hostile_run.h"

#include <regex>

namespace hostile {

std::string address(int n) { return "127.0.0." + std::to_string(200 + n); }

std::vector<std::string> registerArgs(const std::string& controller) {
  return {"instance", "register", "-H", "web1", "-C", controller, "-t", "tar", "-c", "-f", "daily"};
}

ProgramResult runHov(const std::vector<std::string>& args, const std::map<std::string, std::string>& extra) {
  testsupport::ProgramOptions options;
  for (const char* name : {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy", "NO_PROXY",
                           "no_proxy", "ALL_PROXY", "all_proxy", "REQUEST_METHOD"})
    options.env[name] = std::nullopt;
  for (const auto& [name, value] : extra) options.env[name] = value;
  options.limit = std::chrono::seconds(60);
  return testsupport::runProgram(testsupport::hovBinary(), args, options);
}

Outcome runAgainst(int n, Routine routine, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& extra) {
  Outcome outcome;
  HostileController controller(address(n), kControllerPort, std::move(routine));
  if (!controller.error().empty()) {
    ADD_FAILURE() << controller.error();
    return outcome;
  }
  outcome.run = runHov(args.empty() ? registerArgs(address(n)) : args, extra);
  EXPECT_FALSE(outcome.run.timedOut) << "hov did not end in time";
  EXPECT_EQ(outcome.run.signal, 0) << "hov was killed by signal " << outcome.run.signal;
  outcome.requests = controller.finish();
  outcome.connections = controller.connections();
  return outcome;
}

int countRequests(const std::vector<Request>& requests, std::string_view path) {
  int count = 0;
  for (const Request& request : requests)
    if (std::string_view(request.target).substr(0, request.target.find('?')) == path) ++count;
  return count;
}

::testing::AssertionResult isFatalLine(const std::string& text, const std::string& messageStart) {
  static const std::regex stamp(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )");
  if (!std::regex_search(text, stamp))
    return ::testing::AssertionFailure() << "no time stamp at the start of: " << text;
  const std::string message = text.substr(20);
  if (message.compare(0, messageStart.size(), messageStart) != 0)
    return ::testing::AssertionFailure() << "the message does not begin with \"" << messageStart
                                         << "\": " << text;
  if (message.empty() || message.back() != '\n' || message.find('\n') != message.size() - 1)
    return ::testing::AssertionFailure() << "not exactly one line: " << text;
  return ::testing::AssertionSuccess();
}

std::string fatalMessage(const std::string& text) { return text.size() > 20 ? text.substr(20) : text; }

std::string instanceUrl(int n) { return "http://" + address(n) + ":8000/instance/?hostname=web1"; }
std::string policyUrl(int n) { return "http://" + address(n) + ":8000/policy/"; }

}  // namespace hostile
