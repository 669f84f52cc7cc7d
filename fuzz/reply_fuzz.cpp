// The reply reader under arbitrary bytes from the controller, delivered in arbitrary pieces:
// status line and head, interim replies, the head budget, framing (length, chunked, until
// close), gzip bodies, and the end of the stream or a broken connection at any point.
//
// Input: one byte of options, one byte that seeds the piece sizes, then the bytes the
// controller sends, where FF FE <n> <b> stands for n KiB of the byte b (long fields and heads
// from short inputs; 512 KiB in all at most).
//   options bits 0-1: head budget (the real 10 MiB, or 64, 300 or 4096 bytes)
//   options bit 2:    the reply to CONNECT (no body whatever the head says)
//   options bit 3:    the stream ends with a reset connection instead of an orderly end
//
// Checks, besides the sanitizers: however the bytes are cut into pieces, the reader comes to
// the same outcome (whether a reply was read; its status, body and Location) as when they
// arrive in one piece; a failure always has a cause; the reply to CONNECT never leaves its
// connection reusable. The wording of a failure may depend on the cut: once the parser has
// asked for more bytes of a head, it looks at the head again only when the head's end has
// arrived, so a malformed status line read in pieces ends as "unexpected EOF".
#include <algorithm>
#include <boost/asio/error.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "http/exchange/reply_reader.h"
#include "http/connect/test_fakes.h"

namespace {

[[noreturn]] void fail(const char* message) {
  std::fprintf(stderr, "fuzz check failed: %s\n", message);
  std::abort();
}

std::size_t headBudget(std::uint8_t options) {
  constexpr std::size_t budgets[] = {http::kReplyHeadLimit, 64, 300, 4096};
  return budgets[options & 3];
}

// Pieces of 1 to 64 bytes (larger for long inputs, so they stay a few thousand), sizes drawn
// from a small generator seeded by the input.
std::deque<std::string> cut(const std::string& bytes, std::uint8_t seed) {
  std::deque<std::string> pieces;
  std::uint32_t state = 0x9E3779B9u ^ seed;
  const std::size_t largest = std::max<std::size_t>(64, bytes.size() / 2048);
  for (std::size_t at = 0; at < bytes.size();) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const std::size_t size = seed == 0 && bytes.size() <= 4096 ? 1 : 1 + state % largest;
    pieces.push_back(bytes.substr(at, size));
    at += size;
  }
  return pieces;
}

// At most this much after expanding runs: a fuzz input stays quick to read.
constexpr std::size_t kExpandedLimit = 512 * 1024;

std::string expandRuns(std::string_view input) {
  std::string bytes;
  for (std::size_t at = 0; at < input.size();) {
    if (input.size() - at >= 4 && input[at] == '\xFF' && input[at + 1] == '\xFE') {
      const std::size_t run = static_cast<unsigned char>(input[at + 2]) * std::size_t{1024};
      bytes.append(std::min(run, kExpandedLimit - std::min(kExpandedLimit, bytes.size())),
                   input[at + 3]);
      at += 4;
    } else {
      bytes += input[at++];
    }
  }
  return bytes;
}

http::ReplyOutcome read(std::deque<std::string> pieces, std::uint8_t options) {
  boost::system::error_code end = boost::asio::error::eof;
  if (options & 8) end = boost::asio::error::connection_reset;
  http::testing::ScriptedTransport transport(std::move(pieces), end);
  http::ReplyReadOptions readOptions;
  readOptions.headLimit = headBudget(options);
  readOptions.headOnly = (options & 4) != 0;
  return http::readReply(transport, readOptions);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t options = data[0];
  const std::uint8_t seed = data[1];
  const std::string bytes = expandRuns({reinterpret_cast<const char*>(data + 2), size - 2});

  const http::ReplyOutcome whole = read({bytes}, options);
  const http::ReplyOutcome pieces = read(cut(bytes, seed), options);

  if (!whole.ok && whole.cause.empty()) fail("a failed read has no cause");
  if (whole.ok && whole.reply.reusable && (options & 4)) fail("the reply to CONNECT was reusable");
  if (whole.ok != pieces.ok || pieces.cause.empty() != whole.cause.empty())
    fail("cutting the bytes into pieces changed whether the reply was read");
  if (whole.ok &&
      (whole.reply.status != pieces.reply.status || whole.reply.body != pieces.reply.body ||
       whole.reply.location != pieces.reply.location))
    fail("cutting the bytes into pieces changed the reply");
  return 0;
}
