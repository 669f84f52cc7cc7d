#include "http/reply_reader.h"

#include <algorithm>
#include <boost/asio/error.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

#include "http/gzip.h"
#include "http/socket_errors.h"

namespace http {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

namespace {

constexpr std::size_t kReadSize = 16 * 1024;

bool isGzip(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return value.size() == 4 && std::equal(value.begin(), value.end(), "gzip", [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

// Receives the body bytes as the parser frames them, and decodes gzip on the way.
struct BodyCollector {
  std::string bytes;
  std::unique_ptr<GzipDecoder> gzip;
  bool damaged = false;

  void write(std::string_view piece) {
    if (damaged) return;
    if (gzip)
      damaged = !gzip->feed(piece, bytes);
    else
      bytes.append(piece);
  }
};

// A message body kept outside the parser, in a BodyCollector.
struct CollectedBody {
  struct value_type {
    BodyCollector* collector = nullptr;
  };

  // The parser makes its reader before the head is parsed; the head is read in init().
  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(bhttp::header<isRequest, Fields>& head, value_type& body)
        : fields_(head), body_(body) {}

    void init(const boost::optional<std::uint64_t>&, beast::error_code& ec) {
      if (isGzip(fields_[bhttp::field::content_encoding])) body_.collector->gzip = std::make_unique<GzipDecoder>();
      ec = {};
    }

    template <class ConstBufferSequence>
    std::size_t put(const ConstBufferSequence& buffers, beast::error_code& ec) {
      std::size_t taken = 0;
      for (const auto buffer : beast::buffers_range_ref(buffers)) {
        body_.collector->write({static_cast<const char*>(buffer.data()), buffer.size()});
        taken += buffer.size();
      }
      ec = {};
      return taken;
    }

    void finish(beast::error_code& ec) { ec = {}; }

   private:
    const bhttp::fields& fields_;
    value_type& body_;
  };
};

using Parser = bhttp::response_parser<CollectedBody>;

// Reads more bytes into the buffer; false with `ec` set when the connection gives none.
bool readMore(Transport& transport, beast::flat_buffer& buffer, beast::error_code& ec) {
  const auto space = buffer.prepare(kReadSize);
  const std::size_t n = transport.readSome(static_cast<char*>(space.data()), space.size(), ec);
  buffer.commit(n);
  return n > 0;
}

std::string headReadFailure(const beast::error_code& ec) {
  if (ec == boost::asio::error::eof) return "unexpected EOF";
  return readFailure(ec);
}

// Hands the buffered bytes to the parser. The parser keeps each header field (trailer fields
// too) in storage that refuses values over 64 KiB by throwing; that is a reply we cannot read,
// never a reason to end the process. Nothing when a field was refused.
std::optional<std::size_t> put(Parser& parser, const beast::flat_buffer& buffer, beast::error_code& ec) {
  try {
    return parser.put(buffer.data(), ec);
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

// Feeds the body to the parser until the message ends. Returns false when the body ended
// early: a read error, the connection closed before the framing said, a broken chunk or a
// damaged gzip stream. `sawEnd` tells whether the peer ended the stream.
bool readBody(Transport& transport, beast::flat_buffer& buffer, Parser& parser,
              const BodyCollector& collector, bool& sawEnd) {
  beast::error_code ec;
  while (!parser.is_done()) {
    if (collector.damaged) return false;
    if (buffer.size() > 0) {
      const std::optional<std::size_t> used = put(parser, buffer, ec);
      if (!used) return false;
      buffer.consume(*used);
      if (!ec) continue;
      if (ec != bhttp::error::need_more) return false;
    }
    if (!readMore(transport, buffer, ec)) {
      if (ec != boost::asio::error::eof) return false;
      sawEnd = true;
      // Framing "until close" ends here; any other framing is cut short.
      parser.put_eof(ec);
      return !ec;
    }
  }
  return !collector.damaged;
}

}  // namespace

ReplyOutcome readReply(Transport& transport, const ReplyReadOptions& options) {
  ReplyOutcome outcome;
  beast::flat_buffer buffer;
  BodyCollector collector;
  std::size_t budget = options.headLimit;
  for (;;) {  // one turn per reply, interim replies included
    Parser parser;
    parser.header_limit(static_cast<std::uint32_t>(
        std::min<std::size_t>(budget, std::numeric_limits<std::uint32_t>::max())));
    parser.body_limit(boost::none);
    if (options.headOnly) parser.skip(true);
    parser.get().body().collector = &collector;

    // The parser's own limit applies to each piece of the head it takes at once (status line,
    // fields): the budget for the whole head is kept here.
    std::size_t headBytes = 0;
    beast::error_code ec;
    while (!parser.is_header_done()) {
      if (buffer.size() > 0) {
        const std::optional<std::size_t> taken = put(parser, buffer, ec);
        if (!taken) {
          outcome.cause = "reply header field too large";
          return outcome;
        }
        const std::size_t used = *taken;
        buffer.consume(used);
        headBytes += used;
        const bool pendingOverBudget =
            ec == bhttp::error::need_more && headBytes + buffer.size() > budget;
        if (ec == bhttp::error::header_limit || pendingOverBudget || headBytes > budget) {
          outcome.cause = "reply head exceeds 10 MiB";
          return outcome;
        }
        if (!ec) continue;
        if (ec != bhttp::error::need_more) {
          outcome.cause = "malformed HTTP response";
          return outcome;
        }
      }
      if (!readMore(transport, buffer, ec)) {
        outcome.cause = headReadFailure(ec);
        return outcome;
      }
    }

    const int status = parser.get().result_int();
    if (status >= 100 && status < 200 && status != 101) {
      budget -= headBytes;  // the interim reply has no body; the next reply follows
      continue;
    }

    bool sawEnd = false;
    const bool complete = readBody(transport, buffer, parser, collector, sawEnd);
    outcome.ok = true;
    outcome.reply.status = status;
    outcome.reply.body = std::move(collector.bytes);
    outcome.reply.location = std::string(parser.get()[bhttp::field::location]);
    // Bytes after the reply were never asked for: the connection is out of step.
    outcome.reply.reusable = complete && !sawEnd && !options.headOnly && status != 101 &&
                             parser.keep_alive() && buffer.size() == 0;
    return outcome;
  }
}

}  // namespace http
