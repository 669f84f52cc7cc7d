/*
 * Builds the expected side of a registration: the command line, the URLs and the byte-exact HTTP
 * requests. Both requests get their head from one helper, so a change to a field or its order
 * there alters both.
 */
#include "registration.h"

namespace testsupport {

std::string loopback(int n) { return "127.0.80." + std::to_string(n); }

std::vector<std::string> registerArgs(const std::string& controller) {
  return {"instance", "register", "-H", "web1", "-C", controller, "-t",
          "tar",      "-c",       "-c", "-c",   "-f", "0 2 * * *"};
}

// The web1 here must match the -H value in registerArgs.
std::string instanceUrl(const std::string& controller) {
  return "http://" + controller + ":8000/instance/?hostname=web1";
}

std::string policyUrl(const std::string& controller) {
  return "http://" + controller + ":8000/policy/";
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
  // The target is taken as given, so the caller escapes the name; the body is empty, yet the head
  // still carries Content-Length: 0 and a Content-Type.
  return requestHead("/instance/?hostname=" + std::string(escapedHostname), host, 0);
}

std::string policyRequest(std::string_view host, std::string_view form) {
  return requestHead("/policy/", host, form.size()) + std::string(form);
}

std::string maskUserAgent(std::string request) {
  std::size_t start = request.find("\r\nUser-Agent: ");
  std::size_t headEnd = request.find("\r\n\r\n");
  // A match past the blank line lies in the body and is left alone.
  if (start == std::string::npos || start >= headEnd) return request;
  // Skips the 14 characters of the search text, line break included, to reach the value.
  start += 14;
  std::size_t end = request.find("\r\n", start);
  if (end == start) return request;  // an empty value stays visible as a difference
  return request.replace(start, end - start, "*");
}

}  // namespace testsupport
