#include "http/exchange/reply_reader.h"

#include <boost/asio/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "text/ascii.h"
#include "http/exchange/bounded_append.h"
#include "http/exchange/gzip.h"
#include "http/connect/socket_errors.h"
#include "text/unicode.h"

namespace http {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

namespace {

constexpr std::size_t kReadSize = 16 * 1024;

bool isGzip(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return text::lowerAscii(value) == "gzip";
}

// Receives the body bytes as the parser frames them, and decodes gzip on the way.
struct BodyCollector {
  std::string bytes;
  std::unique_ptr<GzipDecoder> gzip;
  std::size_t limit = kReplyBodyLimit;
  bool damaged = false;
  bool tooLarge = false;

  void write(std::string_view piece) {
    if (damaged) return;
    if (gzip) {
      damaged = !gzip->feed(piece, bytes, limit);
      tooLarge = gzip->tooLarge();
    } else if (!appendWithin(bytes, piece, limit)) {
      damaged = tooLarge = true;
    }
  }
};

// A reply parser that keeps only what the client uses: the status code, the Location and
// Retry-After values and whether the body is gzip-encoded (and, for the trace, the reason phrase
// and on request the fields). The framing fields (Content-Length, Transfer-Encoding,
// Connection) are followed by the base parser itself. Keeping no field table also means a field
// may be as long as the head limit allows.
class ReplyParser : public bhttp::basic_parser<false> {
 public:
  ReplyParser(BodyCollector& collector, bool keepFields)
      : collector_(collector), keepFields_(keepFields) {}

  int status() const { return status_; }
  const std::string& location() const { return location_; }
  const std::string& retryAfter() const { return retryAfter_; }
  std::string& reason() { return reason_; }
  std::size_t reasonLeftOut() const { return reasonLeftOut_; }
  std::vector<KeptField>& fields() { return fields_; }
  std::size_t fieldsLeftOut() const { return fieldsLeftOut_; }

 private:
  void on_request_impl(bhttp::verb, beast::string_view, beast::string_view, int,
                       beast::error_code&) override {}

  void on_response_impl(int code, beast::string_view reason, int, beast::error_code&) override {
    status_ = code;
    reasonLeftOut_ = keep(reason_, {reason.data(), reason.size()});
  }

  void on_field_impl(bhttp::field name, beast::string_view nameText, beast::string_view value,
                     beast::error_code&) override {
    if (keepFields_) keepField({nameText.data(), nameText.size()}, {value.data(), value.size()});
    if (name == bhttp::field::retry_after && !sawRetryAfter_) {
      retryAfter_.assign(value.data(), value.size());
      sawRetryAfter_ = true;
    } else if (name == bhttp::field::content_encoding) {
      gzip_ = isGzip(value);
    } else if (name == bhttp::field::location && !sawLocation_) {
      location_.assign(value.data(), value.size());
      sawLocation_ = true;
    }
  }

  void on_header_impl(beast::error_code&) override {}

  void on_body_init_impl(const boost::optional<std::uint64_t>& length,
                         beast::error_code&) override {
    if (gzip_) collector_.gzip = std::make_unique<GzipDecoder>();
    // A plain body announced longer than the limit is refused before it comes.
    if (!gzip_ && length && *length > collector_.limit)
      collector_.damaged = collector_.tooLarge = true;
  }

  std::size_t on_body_impl(beast::string_view body, beast::error_code&) override {
    collector_.write({body.data(), body.size()});
    return body.size();
  }

  void on_chunk_header_impl(std::uint64_t, beast::string_view, beast::error_code&) override {}

  std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view body,
                                 beast::error_code&) override {
    collector_.write({body.data(), body.size()});
    return body.size();
  }

  void on_finish_impl(beast::error_code&) override {}

  // Keeps the first bytes of the text in `kept`; returns how many it left out.
  static std::size_t keep(std::string& kept, std::string_view text) {
    kept.assign(text.substr(0, text::utf8PrefixLength(text, kKeptTextBytes)));
    return text.size() - kept.size();
  }

  void keepField(std::string_view name, std::string_view value) {
    if (fields_.size() == kKeptFields) {
      ++fieldsLeftOut_;
      return;
    }
    KeptField& field = fields_.emplace_back();
    field.leftOut = keep(field.name, name) + keep(field.value, value);
  }

  BodyCollector& collector_;
  bool keepFields_;
  int status_ = 0;
  std::string reason_;
  std::size_t reasonLeftOut_ = 0;
  std::string location_;
  bool sawLocation_ = false;
  std::string retryAfter_;
  bool sawRetryAfter_ = false;
  std::vector<KeptField> fields_;
  std::size_t fieldsLeftOut_ = 0;
  bool gzip_ = false;
};

// Reads more bytes into the buffer; false with `ec` set when the connection gives none, or when
// the buffer is full (a chunk header as long as a head may be: the body ends there).
bool readMore(Transport& transport, beast::flat_buffer& buffer, beast::error_code& ec) {
  if (buffer.max_size() - buffer.size() < kReadSize) {
    ec = bhttp::error::buffer_overflow;
    return false;
  }
  const auto space = buffer.prepare(kReadSize);
  const std::size_t n = transport.readSome(static_cast<char*>(space.data()), space.size(), ec);
  buffer.commit(n);
  return n > 0;
}

// "16 MiB", or "1000 bytes" for a limit of another size.
std::string sizeText(std::size_t bytes) {
  constexpr std::size_t kMiB = 1024 * 1024;
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::string headReadFailure(const beast::error_code& ec) {
  if (ec == boost::asio::error::eof) return "unexpected EOF";
  return readFailure(ec);
}

// Feeds the parser until the head of one reply is in. The parser's own limit applies to each
// piece of the head it takes at once (status line, fields): the budget for all heads of the
// exchange is kept here, and `headBytes` tells what this head took of it. Returns the cause
// when the head is not complete, else nothing.
std::optional<std::string> readHead(Transport& transport, beast::flat_buffer& buffer,
                                    ReplyParser& parser, std::size_t budget,
                                    std::size_t& headBytes) {
  beast::error_code ec;
  while (!parser.is_header_done()) {
    if (buffer.size() > 0) {
      const std::size_t used = parser.put(buffer.data(), ec);
      buffer.consume(used);
      headBytes += used;
      const bool pendingOverBudget =
          ec == bhttp::error::need_more && headBytes + buffer.size() > budget;
      if (ec == bhttp::error::header_limit || pendingOverBudget || headBytes > budget)
        return "reply head exceeds 10 MiB";
      if (!ec) continue;
      if (ec != bhttp::error::need_more) return "malformed HTTP response";
    }
    if (!readMore(transport, buffer, ec)) return headReadFailure(ec);
  }
  return std::nullopt;
}

// How the body of a reply ended.
struct BodyEnd {
  bool complete = false;  // where its framing says, and nothing of it damaged
  bool sawEnd = false;    // the peer ended the stream
  bool timedOut = false;  // a read passed the connection's deadline
};

// Feeds the body to the parser until the message ends, or until it ends early: a read error,
// the connection closed before the framing said, a broken chunk or a damaged gzip stream.
BodyEnd readBody(Transport& transport, beast::flat_buffer& buffer, ReplyParser& parser,
                 const BodyCollector& collector) {
  BodyEnd end;
  beast::error_code ec;
  while (!parser.is_done()) {
    if (collector.damaged) return end;
    if (buffer.size() > 0) {
      buffer.consume(parser.put(buffer.data(), ec));
      if (!ec) continue;
      if (ec != bhttp::error::need_more) return end;
    }
    if (!readMore(transport, buffer, ec)) {
      end.timedOut = ec == boost::asio::error::timed_out;
      if (ec != boost::asio::error::eof) return end;
      end.sawEnd = true;
      // Framing "until close" ends here; any other framing is cut short.
      parser.put_eof(ec);
      end.complete = !ec;
      return end;
    }
  }
  end.complete = !collector.damaged;
  return end;
}

bool isInterim(int status) { return status >= 100 && status < 200 && status != 101; }

ReplyOutcome failed(std::string cause) {
  ReplyOutcome outcome;
  outcome.cause = std::move(cause);
  return outcome;
}

// The final reply once its body was read as far as it goes.
ReplyOutcome finished(ReplyParser& parser, BodyCollector& collector, const BodyEnd& end,
                      bool headOnly, const beast::flat_buffer& buffer) {
  ReplyOutcome outcome;
  outcome.ok = true;
  ReadReply& reply = outcome.reply;
  reply.status = parser.status();
  reply.body = std::move(collector.bytes);
  reply.location = parser.location();
  reply.retryAfter = parser.retryAfter();
  reply.reason = std::move(parser.reason());
  reply.reasonLeftOut = parser.reasonLeftOut();
  reply.fields = std::move(parser.fields());
  reply.fieldsLeftOut = parser.fieldsLeftOut();
  // Bytes after the reply were never asked for: the connection is out of step.
  reply.reusable = end.complete && !end.sawEnd && !headOnly && reply.status != 101 &&
                   parser.keep_alive() && buffer.size() == 0;
  return outcome;
}

}  // namespace

ReplyOutcome readReply(Transport& transport, const ReplyReadOptions& options) {
  // The buffer holds at most the heads within the budget and one read more. Capped so, it does
  // not double past what a head may need: a head of one long field holds it at most once more
  // while the buffer grows.
  beast::flat_buffer buffer(options.headLimit + 2 * kReadSize);
  BodyCollector collector;
  collector.limit = options.bodyLimit;
  std::size_t budget = options.headLimit;
  for (;;) {  // one turn per reply, interim replies included
    ReplyParser parser(collector, options.keepFields);
    parser.header_limit(static_cast<std::uint32_t>(
        std::min<std::size_t>(budget, std::numeric_limits<std::uint32_t>::max())));
    parser.body_limit(boost::none);
    if (options.headOnly) parser.skip(true);

    std::size_t headBytes = 0;
    if (std::optional<std::string> cause = readHead(transport, buffer, parser, budget, headBytes))
      return failed(std::move(*cause));
    if (isInterim(parser.status())) {
      budget -= headBytes;  // the interim reply has no body; the next reply follows
      continue;
    }

    // The head is in: what the buffer grew to for it is not kept while the body comes.
    buffer.shrink_to_fit();
    const BodyEnd end = readBody(transport, buffer, parser, collector);
    if (collector.tooLarge) return failed("reply body exceeds " + sizeText(options.bodyLimit));
    // A body that was still coming when time ran out is no reply: what came of it is not one.
    if (end.timedOut) return failed(readFailure(boost::asio::error::timed_out));
    return finished(parser, collector, end, options.headOnly, buffer);
  }
}

}  // namespace http
