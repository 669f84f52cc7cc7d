/*
 * Feeds scripted replies to readReply and checks status, decoded body, kept fields, cause of
 * failure and whether the connection can be reused. A ScriptedTransport hands out the given pieces
 * and then ends with an error code, so a row decides both how the bytes arrive and how the
 * connection stops. The expectations follow the reader's two phases: an error before the head is
 * complete fails the read, while in the body it only ends what is returned, except for a passed
 * deadline or a body over the limit. Small limits passed in ReplyReadOptions keep several inputs
 * short.
 */
#include "http/exchange/reply_reader.h"

#include <gtest/gtest.h>

#include "gzip_data.h"
#include "http/connect/test_fakes.h"

namespace http {
namespace {

using testing::ScriptedTransport;
using testsupport::gzipped;

// The reply split into pieces of every size from 1 to 9 bytes, and whole.
std::vector<std::deque<std::string>> splittings(const std::string& bytes) {
  // The whole reply comes first, so a row that fails there fails for its content and not for the
  // way it is split.
  std::vector<std::deque<std::string>> all{{bytes}};
  for (std::size_t size = 1; size <= 9; ++size) {
    std::deque<std::string> pieces;
    // The last piece may be shorter: 11 bytes at size 4 give 4, 4 and 3. Such small sizes put cuts
    // inside line ends and chunk headers, where the reader has to carry on from half a token.
    for (std::size_t at = 0; at < bytes.size(); at += size)
      pieces.push_back(bytes.substr(at, size));
    all.push_back(pieces);
  }
  return all;
}

TEST(ReadReply, FramesTheBodyHoweverTheBytesArrive) {
  const std::string zipped = gzipped("hello, gzip");
  const struct {
    const char* name;
    std::string bytes;
    int status;
    std::string body;
    // True needs a body that ends by its own framing, a parser that reports keep-alive and a
    // status other than 101; a body read until close uses the connection up.
    bool reusable;
  } cases[] = {
      {"content length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, "hello", true},
      {"chunked",
       "HTTP/1.1 201 Created\r\nTransfer-Encoding: "
       "chunked\r\n\r\n3\r\nabc\r\n2;x=y\r\nde\r\n0\r\nT: v\r\n\r\n",
       201, "abcde", true},
      {"until close", "HTTP/1.1 200 OK\r\n\r\nall of it", 200, "all of it", false},
      {"empty 204", "HTTP/1.1 204 No Content\r\n\r\n", 204, "", true},
      {"304 has no body", "HTTP/1.1 304 Not Modified\r\nContent-Length: 10\r\n\r\n", 304, "", true},
      {"connection close", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok",
       200, "ok", false},
      {"HTTP/1.0", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", 200, "ok", false},
      {"HTTP/1.0 keep-alive",
       "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\nok", 200, "ok", true},
      {"interim replies skipped",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
       "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot found",
       404, "Not found", true},
      {"101 is final", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n", 101, "", false},
      {"gzip",
       "HTTP/1.1 200 OK\r\nContent-Encoding: GZip\r\nContent-Length: " +
           std::to_string(zipped.size()) + "\r\n\r\n" + zipped,
       200, "hello, gzip", true},
      {"gzip chunked",
       "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
           [&] {
             char size[16];
             // The chunk header gives the compressed length in hexadecimal, so 31 bytes would be
             // announced as 1f.
             std::snprintf(size, sizeof size, "%zx\r\n", zipped.size());
             return size + zipped + "\r\n0\r\n\r\n";
           }(),
       200, "hello, gzip", true},
      {"other encodings left alone",
       "HTTP/1.1 200 OK\r\nContent-Encoding: br\r\nContent-Length: 3\r\n\r\nxyz", 200, "xyz", true},
  };
  for (const auto& c : cases) {
    for (auto& pieces : splittings(c.bytes)) {
      const std::size_t firstPiece = pieces.front().size();
      ScriptedTransport transport(pieces);
      const ReplyOutcome outcome = readReply(transport);
      ASSERT_TRUE(outcome.ok) << c.name << ": " << outcome.cause;
      EXPECT_EQ(outcome.reply.status, c.status) << c.name;
      EXPECT_EQ(outcome.reply.body, c.body) << c.name << " pieces of " << firstPiece;
      EXPECT_EQ(outcome.reply.reusable, c.reusable) << c.name << " pieces of " << firstPiece;
    }
  }
}

// EXTRA arrives in the same piece as the reply, so its five bytes are still in the read buffer
// when the body is done; the next reply on this connection would not start where it should.
TEST(ReadReply, BytesAfterTheReplyMakeTheConnectionUnusable) {
  ScriptedTransport transport({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokEXTRA"});
  const ReplyOutcome outcome = readReply(transport);
  ASSERT_TRUE(outcome.ok) << outcome.cause;
  EXPECT_EQ(outcome.reply.body, "ok");
  EXPECT_FALSE(outcome.reply.reusable);
}

TEST(ReadReply, EndsTheBodyAtAReadErrorOrDamage) {
  const std::string zipped = gzipped(std::string(5000, 'z') + "tail");
  std::string damaged = zipped;
  // The changed bytes lie in the middle, away from the gzip header and trailer at the two ends, so
  // it is the compressed data that is damaged.
  damaged[damaged.size() / 2] ^= 0x33;
  damaged[damaged.size() / 2 + 1] ^= 0x33;
  const struct {
    const char* name;
    std::deque<std::string> pieces;
    boost::system::error_code end;
    std::string body;
  } cases[] = {
      {"closed before content length",
       {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"},
       boost::asio::error::eof,
       "abc"},
      {"reset in the body",
       {"HTTP/1.1 500 Oops\r\nContent-Length: 10\r\n\r\nab", "c"},
       boost::asio::error::connection_reset,
       "abc"},
      {"reset while reading until close",
       {"HTTP/1.1 200 OK\r\n\r\nabc"},
       boost::asio::error::connection_reset,
       "abc"},
      {"chunked cut short",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n5\r\nde"},
       boost::asio::error::eof,
       "abcde"},
      {"broken chunk framing",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcXYZ"},
       boost::asio::error::eof,
       "abc"},
      {"truncated gzip",
       {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + zipped.substr(0, zipped.size() - 8)},
       boost::asio::error::eof,
       std::string(5000, 'z') + "tail"},
  };
  for (const auto& c : cases) {
    ScriptedTransport transport(c.pieces, c.end);
    const ReplyOutcome outcome = readReply(transport);
    ASSERT_TRUE(outcome.ok) << c.name << ": " << outcome.cause;
    EXPECT_EQ(outcome.reply.body, c.body) << c.name;
    // The truncated gzip row lacks only the 8 bytes of checksum and length that close a gzip
    // stream, so its text comes out whole. It has no Content-Length, so the end of the stream
    // completes the message but also uses up the connection. The other rows stop on an error or
    // before their framing is satisfied.
    EXPECT_FALSE(outcome.reply.reusable) << c.name;
  }

  // Here the announced length arrives in full, so the damage to the gzip data alone has to make
  // the reply incomplete.
  ScriptedTransport transport({"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                               std::to_string(damaged.size()) + "\r\n\r\n" + damaged});
  const ReplyOutcome outcome = readReply(transport);
  ASSERT_TRUE(outcome.ok) << outcome.cause;
  // How far decoding gets is left open: fewer than the 5004 bytes packed, and what did come is an
  // unaltered run from the start.
  EXPECT_LT(outcome.reply.body.size(), 5004u);
  EXPECT_EQ(outcome.reply.body, std::string(outcome.reply.body.size(), 'z'));
  EXPECT_FALSE(outcome.reply.reusable);
}

// A read that passes the connection's deadline fails the read wherever it comes: unlike an
// early end, it leaves no body behind.
TEST(ReadReply, ARunOutDeadlineFailsTheReadWhereverItComes) {
  const std::string zipped = gzipped(std::string(5000, 'z'));
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"before the head", ""},
      {"in the head", "HTTP/1.1 200 OK\r\nContent-Le"},
      {"after an interim reply", "HTTP/1.1 100 Continue\r\n\r\n"},
      {"in a body of known length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhello world"},
      {"in a chunked body", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"},
      {"in a body read until close", "HTTP/1.1 500 Oops\r\n\r\nall of it"},
      {"in a gzip body",
       "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + zipped.substr(0, zipped.size() / 2)},
  };
  for (const auto& c : cases) {
    ScriptedTransport transport({c.bytes}, boost::asio::error::timed_out);
    const ReplyOutcome outcome = readReply(transport);
    EXPECT_FALSE(outcome.ok) << c.name;
    EXPECT_EQ(outcome.cause, "read: connection timed out") << c.name;
    // A failure returns a fresh outcome, so the eleven bytes of "hello world" that had already
    // been collected are dropped.
    EXPECT_EQ(outcome.reply.body, "") << c.name;
  }
}

// An end of stream before a complete head becomes "unexpected EOF"; another read error is worded
// by readFailure. Interim replies are no answer: after the 100 the reader starts on a new head and
// fails when none comes. Malformed text fails as soon as the parser refuses it, before the
// scripted end is reached.
TEST(ReadReply, FailsWithoutACompleteHead) {
  const struct {
    const char* name;
    std::deque<std::string> pieces;
    boost::system::error_code end;
    std::string cause;
  } cases[] = {
      {"nothing", {}, boost::asio::error::eof, "unexpected EOF"},
      {"half a head", {"HTTP/1.1 200 OK\r\nContent-"}, boost::asio::error::eof, "unexpected EOF"},
      {"only interim replies",
       {"HTTP/1.1 100 Continue\r\n\r\n"},
       boost::asio::error::eof,
       "unexpected EOF"},
      {"reset",
       {"HTTP/1.1 200"},
       boost::asio::error::connection_reset,
       "read: connection reset by peer"},
      {"not HTTP", {"SSH-2.0-OpenSSH\r\n\r\n"}, boost::asio::error::eof, "malformed HTTP response"},
      {"bad status",
       {"HTTP/1.1 2000 OK\r\n\r\n"},
       boost::asio::error::eof,
       "malformed HTTP response"},
      {"bad field",
       {"HTTP/1.1 200 OK\r\nNo colon here\r\n\r\n"},
       boost::asio::error::eof,
       "malformed HTTP response"},
      {"conflicting lengths",
       {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab"},
       boost::asio::error::eof,
       "malformed HTTP response"},
  };
  for (const auto& c : cases) {
    ScriptedTransport transport(c.pieces, c.end);
    const ReplyOutcome outcome = readReply(transport);
    EXPECT_FALSE(outcome.ok) << c.name;
    EXPECT_EQ(outcome.cause, c.cause) << c.name;
  }
}

TEST(ReadReply, CountsAllHeadsAgainstTheLimit) {
  const std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";               // 25 bytes
  const std::string final = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";  // 38 bytes
  ASSERT_EQ(interim.size(), 25u);
  ASSERT_EQ(final.size(), 38u);
  // With 88 the budget is used up exactly. With 87 the two interim heads leave 37 for a final head
  // of 38. With 38 the final head alone would fit, but the first interim head leaves 13 and the
  // second needs 25.
  const struct {
    std::size_t limit;
    bool ok;
  } cases[] = {{25 + 25 + 38, true}, {25 + 25 + 37, false}, {38, false}, {1000, true}};
  for (const auto& c : cases) {
    ScriptedTransport transport({interim + interim + final});
    const ReplyOutcome outcome = readReply(transport, {.headLimit = c.limit});
    EXPECT_EQ(outcome.ok, c.ok) << c.limit;
    // The text names 10 MiB whatever headLimit is.
    EXPECT_EQ(outcome.cause, c.ok ? "" : "reply head exceeds 10 MiB") << c.limit;
  }
}

TEST(ReadReply, RefusesAHeadOverTenMiB) {
  std::string head = "HTTP/1.1 200 OK\r\n";
  // A field line takes 10 + 1000 + 2 = 1012 bytes, so the head ends up at most 1012 bytes over the
  // limit before its empty line. No single field comes near the limit: the sum has to be counted.
  const std::string field = "X-Filler: " + std::string(1000, 'f') + "\r\n";
  while (head.size() <= kReplyHeadLimit) head += field;
  ScriptedTransport transport({head + "\r\n"});
  const ReplyOutcome outcome = readReply(transport);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.cause, "reply head exceeds 10 MiB");
}

// However it is framed or compressed, a body over the limit fails the read, and nothing of it
// is kept.
TEST(ReadReply, RefusesABodyOverTheLimit) {
  // 4096 is 1000 in hexadecimal, the chunk size written in the chunked row. Its two chunks are
  // each under the limit of 5000, but together make 8192.
  const std::string big(4096, 'b');
  // Zeros compress to a small fraction of their size, so it is the decoded size of 1048576 that
  // meets the limit in one row and passes it by one byte in the other.
  const std::string bomb = gzipped(std::string(1 << 20, '\0'));
  const struct {
    const char* name;
    std::string reply;
    std::size_t limit;
    bool ok;
  } cases[] = {
      {"at the limit", "HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n" + big, 4096, true},
      {"length over the limit", "HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n" + big, 4095,
       false},
      {"an error page over the limit", "HTTP/1.1 500 Oops\r\nContent-Length: 4096\r\n\r\n" + big,
       1000, false},
      {"until close", "HTTP/1.1 200 OK\r\n\r\n" + big, 1000, false},
      {"chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000\r\n" + big + "\r\n1000\r\n" +
           big + "\r\n0\r\n\r\n",
       5000, false},
      {"compressed", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + bomb, 1 << 20, true},
      {"compression bomb", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + bomb,
       (1 << 20) - 1, false},
  };
  for (const auto& c : cases) {
    ScriptedTransport transport({c.reply});
    const ReplyOutcome outcome = readReply(transport, {.bodyLimit = c.limit});
    EXPECT_EQ(outcome.ok, c.ok) << c.name;
    // The limits that fail are not whole MiB, so the text gives them in bytes.
    EXPECT_EQ(outcome.cause, c.ok ? "" : "reply body exceeds " + std::to_string(c.limit) + " bytes")
        << c.name;
    EXPECT_TRUE(c.ok || outcome.reply.body.empty()) << c.name;
  }
  // A length over the limit is refused before the body comes.
  ScriptedTransport announced({"HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\n\r\nxyz"});
  EXPECT_EQ(readReply(announced).cause, "reply body exceeds 16 MiB");
}

TEST(ReadReply, ReturnsTheLocationAndReadsNoBodyForHeadOnly) {
  ScriptedTransport redirect(
      {"HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 3\r\n\r\nabc"});
  const ReplyOutcome moved = readReply(redirect);
  ASSERT_TRUE(moved.ok);
  EXPECT_EQ(moved.reply.location, "/next");
  // The body of a redirect is read like that of another reply, which leaves the connection in step
  // for a follow-up.
  EXPECT_EQ(moved.reply.body, "abc");

  // With headOnly the parser is told to skip the body, so the announced 99 bytes are not waited
  // for and the reply is complete at the empty line.
  ScriptedTransport tunnel({"HTTP/1.1 200 Connection established\r\nContent-Length: 99\r\n\r\n"});
  const ReplyOutcome established = readReply(tunnel, {.headOnly = true});
  ASSERT_TRUE(established.ok) << established.cause;
  EXPECT_EQ(established.reply.status, 200);
  EXPECT_EQ(established.reply.body, "");
}

// A header or trailer field may be as long as the head limit allows; the storage of the
// parser's field table refuses values over 64 KiB, which once ended the process.
TEST(ReadReply, ReadsHeaderFieldsLongerThan64KiB) {
  const std::string longValue(100 * 1024, 'v');
  // In the second row the rest of the head takes 48 bytes, so a value of the limit less 64 leaves
  // the head 16 bytes under it. The trailer comes while the body is read, so the room in the read
  // buffer bounds it and not the count of head bytes.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"header field",
       "HTTP/1.1 200 OK\r\nX-Long: " + longValue + "\r\nContent-Length: 2\r\n\r\nok"},
      {"one field as long as the head may be",
       "HTTP/1.1 200 OK\r\nX-Long: " + std::string(kReplyHeadLimit - 64, 'v') +
           "\r\nContent-Length: 2\r\n\r\nok"},
      {"trailer field",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\nX-Long: " + longValue +
           "\r\n\r\n"},
  };
  for (const auto& c : cases) {
    ScriptedTransport transport({c.bytes});
    const ReplyOutcome outcome = readReply(transport);
    ASSERT_TRUE(outcome.ok) << c.name << ": " << outcome.cause;
    EXPECT_EQ(outcome.reply.body, "ok") << c.name;
  }
}

// For the trace a reply keeps the first fields, and of its reason phrase and of each field the
// first bytes, whatever the server sent: what it left out, it counts.
TEST(ReadReply, KeepsWhatTheTraceShowsWithinBounds) {
  // 1023 letters, the two bytes of é and a last letter make 1026. A cut at 1024 would fall inside
  // the é, so it moves back to 1023.
  std::string head = "HTTP/1.1 200 " + std::string(kKeptTextBytes - 1, 'r') + "\xc3\xa9r\r\n";
  head += "X-Long: " + std::string(kKeptTextBytes + 10, 'v') + "\r\n";
  head += std::string(kKeptTextBytes + 5, 'n') + ": v\r\n";
  // The two long fields take places 0 and 1, so X-i sits at place i and X-99 is the last one kept.
  // The loop ends at X-149: X-100 to X-149 and Content-Length make the 51 left out.
  for (std::size_t i = 2; i < kKeptFields + 50; ++i) head += "X-" + std::to_string(i) + ": x\r\n";
  ScriptedTransport transport({head + "Content-Length: 2\r\n\r\nok"});
  const ReplyOutcome outcome = readReply(transport, {.keepFields = true});
  ASSERT_TRUE(outcome.ok) << outcome.cause;
  const ReadReply& reply = outcome.reply;
  EXPECT_EQ(reply.reason, std::string(kKeptTextBytes - 1, 'r'));
  EXPECT_EQ(reply.reasonLeftOut, 3u) << "the cut falls before the é it would split";
  ASSERT_EQ(reply.fields.size(), kKeptFields);
  EXPECT_EQ(reply.fields[0].name, "X-Long");
  EXPECT_EQ(reply.fields[0].value, std::string(kKeptTextBytes, 'v'));
  EXPECT_EQ(reply.fields[0].leftOut, 10u);
  EXPECT_EQ(reply.fields[1].name, std::string(kKeptTextBytes, 'n'));
  EXPECT_EQ(reply.fields[1].value, "v");
  EXPECT_EQ(reply.fields[1].leftOut, 5u);
  EXPECT_EQ(reply.fields.back().name, "X-" + std::to_string(kKeptFields - 1));
  EXPECT_EQ(reply.fieldsLeftOut, 51u) << "49 more X- fields and Content-Length";
  // Content-Length is among the fields left out, yet it still frames the body: the base parser
  // follows it whether or not it is kept.
  EXPECT_EQ(reply.body, "ok");

  ScriptedTransport untraced({head + "Content-Length: 2\r\n\r\nok"});
  EXPECT_TRUE(readReply(untraced).reply.fields.empty());
}

}  // namespace
}  // namespace http
