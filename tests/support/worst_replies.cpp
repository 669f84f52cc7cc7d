/*
 * Assembles whole HTTP replies in memory, chosen by the name of their kind. The names in kinds and
 * the comparisons in reply are separate lists, so a new kind has to be added to both.
 */
#include "worst_replies.h"

#include "gzip_data.h"

namespace testsupport::worst {

namespace {

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// A complete reply: the status line, the fields (each with its line end), the framing, the body.
std::string complete(std::string_view statusLine, std::string_view fields, std::string_view body) {
  // The length is that of the body as sent: for a gzip body, its compressed size.
  return std::string(statusLine) + "\r\n" + std::string(fields) +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

const std::string kFailed = "HTTP/1.1 500 Internal Server Error";
const std::string kOk = "HTTP/1.1 200 OK";

}  // namespace

const std::vector<std::string_view>& kinds() {
  static const std::vector<std::string_view> all = {
      "error-gzip",  "error-plain", "bodies",         "fields",        "long-field",
      "long-reason", "interim",     "interim-fields", "long-location", "bad-location"};
  return all;
}

std::string reply(std::string_view kind) {
  // Both fillers are built on every call, whatever the kind: nearly 16 MiB and 10 MiB.
  const std::string escaped(kEscapedSize, '\x01');
  const std::string filler(kLongSize, '\xff');
  if (kind == "error-gzip")
    return complete(kFailed, "Content-Encoding: gzip\r\n", gzipped(escaped));
  if (kind == "error-plain") return complete(kFailed, "", escaped);
  if (kind == "bodies") return complete(kOk, "", escaped);
  // Each field takes 4 bytes, so 2621424 of them fill exactly kLongSize, 10485696 bytes.
  if (kind == "fields") return complete(kOk, repeated("a:\r\n", kTinyFields), "ok\n");
  if (kind == "long-field") return complete(kOk, "X-Long: " + filler + "\r\n", "ok\n");
  if (kind == "long-reason") return complete("HTTP/1.1 200 " + filler, "", "ok\n");
  if (kind == "interim") {
    const std::string_view one = "HTTP/1.1 100 Continue\r\n\r\n";
    // One interim reply is 25 bytes, so the division gives 419427 of them, 10485675 bytes.
    return repeated(one, kLongSize / one.size()) + complete(kOk, "", "ok\n");
  }
  // Each interim head is 1000028 bytes; the ten together, 10000280, stay below kHeadLimit.
  if (kind == "interim-fields")
    return repeated("HTTP/1.1 103 Early Hints\r\n" + repeated("a:\r\n", 250000) + "\r\n", 10) +
           complete(kOk, "", "ok\n");
  if (kind == "long-location")
    return complete("HTTP/1.1 302 Found", "Location: /" + std::string(kLongSize, 'a') + "\r\n", "");
  if (kind == "bad-location")
    return complete("HTTP/1.1 302 Found", "Location: http://" + filler + "\r\n", "");
  // A misspelt kind ends here too, so a caller must check for an empty reply.
  return "";
}

}  // namespace testsupport::worst
