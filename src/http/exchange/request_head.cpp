/*
 * Builds the head of an HTTP/1.1 request as one string, for an ordinary request or for a proxy
 * tunnel. Both builders write the request line, pass every field through appendField and close
 * with a bare CR LF.
 */
#include "http/exchange/request_head.h"

#include <algorithm>

#include "hov_version.h"

namespace http {

namespace {

void appendField(std::string& out, std::string_view name, std::string_view value) {
  out += name;
  out += ": ";
  out += value;
  out += "\r\n";
}

}  // namespace

std::string_view userAgent() { return "hov/" HOV_VERSION; }

std::string requestHeadBytes(const RequestHead& head) {
  std::string out;
  out += head.method;
  out += ' ';
  out += head.target;
  out += " HTTP/1.1\r\n";
  appendField(out, "Host", head.host);
  appendField(out, "User-Agent", userAgent());
  // Tests presence, not value: a length of 0 still writes "Content-Length: 0".
  if (head.contentLength) appendField(out, "Content-Length", std::to_string(*head.contentLength));
  // The sort needs a copy because `head` is const. Being stable, it keeps fields of the same name
  // in the order given.
  std::vector<std::pair<std::string, std::string>> fields = head.fields;
  std::stable_sort(fields.begin(), fields.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, value] : fields) appendField(out, name, value);
  appendField(out, "Accept-Encoding", "gzip");
  out += "\r\n";
  return out;
}

std::string connectHeadBytes(std::string_view hostPort, std::string_view authorization) {
  std::string out = "CONNECT ";
  out += hostPort;
  out += " HTTP/1.1\r\n";
  appendField(out, "Host", hostPort);
  appendField(out, "User-Agent", userAgent());
  if (!authorization.empty()) appendField(out, "Proxy-Authorization", authorization);
  out += "\r\n";
  return out;
}

}  // namespace http
