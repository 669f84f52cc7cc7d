/*
 * Cuts HTTP requests off the front of a growing buffer and decodes form text. parseRequest keeps
 * no state between calls: until a request is whole it returns NeedMore, and the caller appends
 * bytes and calls again with the buffer from its start. It finds the end of the head, reads the
 * request line and fields, then takes the body by chunks or by length. On Complete, consumed tells
 * the caller how much to erase before the next request.
 */
#include "request.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace devcontroller {

namespace {

// A buffer longer than this with no blank line in it yet is refused, so waiting for the end of a
// head cannot go on for ever.
constexpr std::size_t kMaxHead = 64 * 1024;
// Holds for both framings; for a chunked body it limits the sum of the chunks.
constexpr std::size_t kMaxBody = 16 * 1024 * 1024;

std::string lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values, which a plain char of 0x80 and above may have, hence
  // the cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Starts from a fresh result, so nothing of a half-read request goes out with the problem.
ParseResult malformed(std::string problem) {
  ParseResult result;
  result.status = ParseStatus::Malformed;
  result.problem = std::move(problem);
  return result;
}

// Parses "3\r\nabc\r\n0\r\n\r\n" from the front of `data`; NeedMore until the last chunk and
// the empty trailer line arrived.
ParseStatus readChunked(std::string_view data, std::string& body, std::size_t& used) {
  std::size_t pos = 0;
  // Each call decodes from the first chunk again, so what an earlier try left must go.
  body.clear();
  for (;;) {
    std::size_t lineEnd = data.find("\r\n", pos);
    if (lineEnd == std::string_view::npos) return ParseStatus::NeedMore;
    std::string_view sizeText = data.substr(pos, lineEnd - pos);
    // Drops a chunk extension: "1;x" is read as size 1.
    sizeText = sizeText.substr(0, sizeText.find(';'));
    std::size_t size = 0;
    auto [end, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size, 16);
    // The size is checked alone first, so the sum after it cannot overflow.
    if (ec != std::errc() || end != sizeText.data() + sizeText.size() || sizeText.empty() ||
        size > kMaxBody || body.size() + size > kMaxBody)
      return ParseStatus::Malformed;
    pos = lineEnd + 2;
    if (size == 0) {
      // Trailer fields up to an empty line.
      for (;;) {
        std::size_t trailerEnd = data.find("\r\n", pos);
        if (trailerEnd == std::string_view::npos) return ParseStatus::NeedMore;
        // An empty line ends the trailer. For "0\r\n\r\n" pos is 3 after the size line, the next
        // line end is also at 3, and used becomes 5.
        bool last = trailerEnd == pos;
        pos = trailerEnd + 2;
        if (last) {
          used = pos;
          return ParseStatus::Complete;
        }
      }
    }
    // Waits for the data and the line end after it, so the check below sees both of its bytes.
    if (data.size() < pos + size + 2) return ParseStatus::NeedMore;
    if (data.substr(pos + size, 2) != "\r\n") return ParseStatus::Malformed;
    body.append(data.substr(pos, size));
    pos += size + 2;
  }
}

}  // namespace

std::string Request::header(std::string_view lowerName) const {
  auto it = headers.find(std::string(lowerName));
  return it == headers.end() ? std::string() : it->second;
}

bool Request::keepAlive() const {
  std::string connection = lower(header("connection"));
  // Tested before the version, so close wins even when keep-alive is named beside it.
  if (connection.find("close") != std::string::npos) return false;
  if (version == "HTTP/1.0") return connection.find("keep-alive") != std::string::npos;
  return true;
}

ParseResult parseRequest(std::string_view buffer) {
  std::size_t headEnd = buffer.find("\r\n\r\n");
  if (headEnd == std::string_view::npos) {
    if (buffer.size() > kMaxHead) return malformed("request head too large");
    return ParseResult{};
  }
  std::string_view head = buffer.substr(0, headEnd);
  ParseResult result;
  Request& request = result.request;

  std::size_t lineEnd = head.find("\r\n");
  std::string_view line = head.substr(0, lineEnd);
  std::size_t firstSpace = line.find(' ');
  std::size_t lastSpace = line.rfind(' ');
  // Two different spaces are needed: "GARBAGE" has none, and in "GET /" the first is also the
  // last.
  if (firstSpace == std::string_view::npos || firstSpace == lastSpace)
    return malformed("bad request line");
  request.method = line.substr(0, firstSpace);
  request.target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
  request.version = line.substr(lastSpace + 1);
  if (request.version != "HTTP/1.1" && request.version != "HTTP/1.0")
    return malformed("unsupported version " + request.version);

  // lineEnd is the line end before the next field. It is npos at once when the head is a request
  // line alone, and after the last field, which has no line end inside head.
  while (lineEnd != std::string_view::npos) {
    std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    std::string_view field = head.substr(
        start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
    std::size_t colon = field.find(':');
    if (colon == std::string_view::npos || colon == 0) return malformed("bad header field");
    request.headers[lower(field.substr(0, colon))] = trim(field.substr(colon + 1));
  }

  std::string_view rest = buffer.substr(headEnd + 4);
  // Looked at before Content-Length, which is not read when the body is chunked.
  if (lower(request.header("transfer-encoding")).find("chunked") != std::string::npos) {
    std::size_t used = 0;
    ParseStatus status = readChunked(rest, request.body, used);
    if (status == ParseStatus::Malformed) return malformed("bad chunked body");
    // A new result rather than the one at hand, whose request is already partly filled.
    if (status == ParseStatus::NeedMore) return ParseResult{};
    result.consumed = headEnd + 4 + used;
  } else {
    std::string lengthText = request.header("content-length");
    std::size_t length = 0;
    // An absent or empty field leaves the length 0: the request ends with its head, and what
    // follows belongs to the next one.
    if (!lengthText.empty()) {
      auto [end, ec] =
          std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), length);
      if (ec != std::errc() || end != lengthText.data() + lengthText.size() || length > kMaxBody)
        return malformed("bad Content-Length");
    }
    if (rest.size() < length) return ParseResult{};
    request.body = rest.substr(0, length);
    result.consumed = headEnd + 4 + length;
  }
  result.status = ParseStatus::Complete;
  return result;
}

std::string decodeComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      // Both digits must lie inside the text. "%2A" gives 2 * 16 + 10 = 42, an asterisk, and "%zz"
      // falls through to be copied as it is.
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Splits at "&" and "=" before decoding, so an encoded %26 or %3D stays part of its key or value.
// A pair without "=" has an empty value; one with an empty key is dropped.
std::map<std::string, std::string> decodeForm(std::string_view text) {
  std::map<std::string, std::string> fields;
  while (!text.empty()) {
    std::size_t amp = text.find('&');
    std::string_view pair = text.substr(0, amp);
    std::size_t eq = pair.find('=');
    std::string key = decodeComponent(pair.substr(0, eq));
    std::string value = eq == std::string_view::npos ? "" : decodeComponent(pair.substr(eq + 1));
    if (!key.empty()) fields.emplace(std::move(key), std::move(value));
    // Needed for the last pair: npos + 1 is 0, which would remove nothing and loop for ever.
    if (amp == std::string_view::npos) break;
    text.remove_prefix(amp + 1);
  }
  return fields;
}

}  // namespace devcontroller
