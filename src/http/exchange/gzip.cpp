#include "http/exchange/gzip.h"

#include <zlib.h>

#include "http/exchange/bounded_append.h"

namespace http {

struct GzipDecoder::State {
  z_stream stream{};
  bool ready = false;
  bool damaged = false;
  bool atMemberEnd = false;
  bool tooLarge = false;
};

namespace {

// Appends what inflate produced unless that takes `out` past the limit.
bool take(std::string& out, const unsigned char* bytes, std::size_t size, std::size_t limit) {
  return appendWithin(out, {reinterpret_cast<const char*>(bytes), size}, limit);
}

}  // namespace

GzipDecoder::GzipDecoder() : state_(std::make_unique<State>()) {
  // 16 + MAX_WBITS: expect a gzip header and trailer, with the largest window.
  state_->ready = inflateInit2(&state_->stream, 16 + MAX_WBITS) == Z_OK;
  state_->damaged = !state_->ready;
}

GzipDecoder::~GzipDecoder() {
  if (state_->ready) inflateEnd(&state_->stream);
}

bool GzipDecoder::tooLarge() const { return state_->tooLarge; }

bool GzipDecoder::feed(std::string_view piece, std::string& out, std::size_t limit) {
  State& s = *state_;
  if (s.damaged) return false;
  // Past the limit the stream counts as damaged too: nothing more is decoded.
  const auto overflow = [&s] {
    s.damaged = s.tooLarge = true;
    return false;
  };
  z_stream& z = s.stream;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
  z.avail_in = static_cast<uInt>(piece.size());
  unsigned char chunk[8192];
  while (z.avail_in > 0) {
    if (s.atMemberEnd) {
      // Another member may follow; anything else after a member is damage.
      if (z.next_in[0] != 0x1f) {
        s.damaged = true;
        return false;
      }
      inflateReset(&z);
      s.atMemberEnd = false;
    }
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    const int status = inflate(&z, Z_NO_FLUSH);
    if (!take(out, chunk, sizeof chunk - z.avail_out, limit)) return overflow();
    if (status == Z_STREAM_END) {
      s.atMemberEnd = true;
    } else if (status == Z_BUF_ERROR) {
      // No progress possible: with input left this cannot happen; without, wait for more.
      if (z.avail_in > 0) {
        s.damaged = true;
        return false;
      }
    } else if (status != Z_OK) {
      s.damaged = true;
      return false;
    }
  }
  // inflate may hold decoded bytes back until it has room: drain them.
  while (!s.atMemberEnd) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    const int status = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = sizeof chunk - z.avail_out;
    if (!take(out, chunk, produced, limit)) return overflow();
    if (status == Z_STREAM_END) {
      s.atMemberEnd = true;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      s.damaged = true;
      return false;
    }
    if (produced == 0 || status == Z_BUF_ERROR) break;
  }
  return true;
}

}  // namespace http
