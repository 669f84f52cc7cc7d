#include <gtest/gtest.h>

#include "hov_run.h"

#include <zlib.h>

#include <cctype>
#include <cstdlib>
#include <regex>

#include <unistd.h>

namespace e2e {

std::string loopback(int n) { return "127.0.80." + std::to_string(n); }

ProgramResult runHov(const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& extra) {
  testsupport::ProgramOptions options;
  for (const char* name : {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy", "NO_PROXY",
                           "no_proxy", "ALL_PROXY", "all_proxy", "REQUEST_METHOD"})
    options.env[name] = std::nullopt;
  for (const auto& [name, value] : extra) options.env[name] = value;
  return testsupport::runProgram(testsupport::hovBinary(), args, options);
}

std::string findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/sbin:/usr/bin:/sbin:/bin";
  while (!rest.empty()) {
    std::string_view dir = rest.substr(0, rest.find(':'));
    std::string candidate = std::string(dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (dir.size() == rest.size()) break;
    rest.remove_prefix(dir.size() + 1);
  }
  return name;
}

Outcome runAgainst(const std::string& listenAddress, std::vector<Step> script,
                   const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& extra) {
  Outcome outcome;
  FakeServer controller(listenAddress, kControllerPort, std::move(script));
  if (!controller.error().empty()) {
    ADD_FAILURE() << controller.error();
    return outcome;
  }
  outcome.run = runHov(args, extra);
  EXPECT_FALSE(outcome.run.timedOut) << "hov did not end in time";
  outcome.requests = controller.finish();
  outcome.connections = controller.connections();
  return outcome;
}

std::vector<std::string> registerArgs(const std::string& controller) {
  return {"instance", "register", "-H", "web1", "-C", controller,
          "-t",       "tar",      "-c", "-c",   "-c", "-f", "0 2 * * *"};
}

namespace {

std::string requestHead(std::string_view target, std::string_view host, std::size_t length) {
  std::string head = "POST " + std::string(target) + " HTTP/1.1\r\n";
  head += "Host: " + std::string(host) + "\r\n";
  head += "User-Agent: *\r\n";
  head += "Content-Length: " + std::to_string(length) + "\r\n";
  head += "Content-Type: application/x-www-form-urlencoded\r\n";
  head += "Accept-Encoding: gzip\r\n\r\n";
  return head;
}

}  // namespace

std::string instanceRequest(std::string_view host, std::string_view escapedHostname) {
  return requestHead("/instance/?hostname=" + std::string(escapedHostname), host, 0);
}

std::string policyRequest(std::string_view host, std::string_view form) {
  return requestHead("/policy/", host, form.size()) + std::string(form);
}

std::string maskUserAgent(std::string request) {
  std::size_t start = request.find("\r\nUser-Agent: ");
  std::size_t headEnd = request.find("\r\n\r\n");
  if (start == std::string::npos || start >= headEnd) return request;
  start += 14;
  std::size_t end = request.find("\r\n", start);
  if (end == start) return request;  // an empty value stays visible as a difference
  return request.replace(start, end - start, "*");
}

std::string headerValue(std::string_view message, std::string_view name) {
  std::string_view head = message.substr(0, message.find("\r\n\r\n"));
  std::size_t pos = head.find("\r\n");
  while (pos != std::string_view::npos) {
    std::size_t start = pos + 2;
    pos = head.find("\r\n", start);
    std::string_view line = head.substr(start, pos == std::string_view::npos ? pos : pos - start);
    std::size_t colon = line.find(':');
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

::testing::AssertionResult isFatalLogLine(const std::string& text, const std::string& message) {
  static const std::regex stamp(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} $)");
  std::string expected = message;
  if (expected.empty() || expected.back() != '\n') expected += '\n';
  if (text.size() < 20 || !std::regex_match(text.substr(0, 20), stamp))
    return ::testing::AssertionFailure() << "no time stamp at the start of: " << text;
  if (text.substr(20) != expected)
    return ::testing::AssertionFailure()
           << "after the time stamp\n  got:  " << text.substr(20) << "\n  want: " << expected;
  return ::testing::AssertionSuccess();
}

std::string gzip(std::string_view bytes) {
  z_stream stream{};
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace e2e
