/*
 * Chooses a reply from a request's path, method and form fields, and writes replies as wire bytes.
 * Nothing is stored: a registration or a policy lives on just in the text sent back. The caller
 * asks registeringHost first when it limits registrations, and sends either shed or answer through
 * serialize.
 */
#include "routes.h"

#include <string_view>

namespace devcontroller {

namespace {

Reply textReply(int status, std::string reason, std::string body) {
  return Reply{status, std::move(reason), std::move(body)};
}

Reply registerInstance(std::string_view query) {
  auto fields = decodeForm(query);
  auto hostname = fields.find("hostname");
  // Just an absent field is refused; "hostname=" registers an empty name.
  if (hostname == fields.end()) return textReply(400, "Bad Request", "missing hostname\n");
  return textReply(200, "OK", "registered instance " + hostname->second + "\n");
}

Reply setPolicy(std::string_view body) {
  auto fields = decodeForm(body);
  // The first key missing in this order is the one reported. Past the loop all four exist, so the
  // lookups below add none.
  for (const char* key : {"copies", "freq", "hostname", "tool"})
    if (fields.find(key) == fields.end())
      return textReply(400, "Bad Request", std::string("missing ") + key + "\n");
  return textReply(200, "OK",
                   "policy set for " + fields["hostname"] + ": " + fields["tool"] + ", " +
                       fields["copies"] + " copies, " + fields["freq"] + "\n");
}

// The path and the query of a request target.
std::pair<std::string_view, std::string_view> splitTarget(std::string_view target) {
  std::size_t question = target.find('?');
  std::string_view path = target.substr(0, question);
  // Without "?" the query must be set apart: npos + 1 is 0 and would give the whole target.
  std::string_view query =
      question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
  // Both are views into the target, which must outlive them.
  return {path, query};
}

}  // namespace

Reply answer(const Request& request) {
  auto [path, query] = splitTarget(request.target);

  // The path is judged before the method, so a GET of an unknown path is 404 and not 405. The
  // match is exact, with the closing slash.
  if (path != "/instance/" && path != "/policy/") return textReply(404, "Not Found", "not found\n");
  if (request.method != "POST") return textReply(405, "Method Not Allowed", "use POST\n");
  if (path == "/instance/") return registerInstance(query);
  return setPolicy(request.body);
}

std::optional<std::string> registeringHost(const Request& request) {
  auto [path, query] = splitTarget(request.target);
  // The same conditions under which answer registers a host. Requests it would refuse give nothing
  // here, so they get their 404, 405 or 400 and use up no admission.
  if (request.method != "POST" || path != "/instance/") return std::nullopt;
  auto fields = decodeForm(query);
  auto hostname = fields.find("hostname");
  if (hostname == fields.end()) return std::nullopt;
  return hostname->second;
}

Reply shed(int retryAfterSeconds) {
  std::string seconds = std::to_string(retryAfterSeconds);
  std::string body = "too many registrations; retry after " + seconds + " s\n";
  return Reply{503, "Service Unavailable", body, {{"Retry-After", seconds}}};
}

std::string serialize(const Reply& reply, bool keepAlive) {
  std::string wire = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
  wire += "Content-Type: text/plain; charset=utf-8\r\n";
  // Counts bytes, not characters; the client finds the end of the body by it on a connection kept
  // open.
  wire += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  for (const auto& [name, value] : reply.fields) wire += name + ": " + value + "\r\n";
  if (!keepAlive) wire += "Connection: close\r\n";
  wire += "\r\n";
  wire += reply.body;
  return wire;
}

}  // namespace devcontroller
