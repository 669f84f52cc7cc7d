#include "http/exchange/gzip.h"

#include <gtest/gtest.h>

#include "gzip_data.h"

namespace http {
namespace {

using testsupport::gzipped;

std::string longText() {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
  return text;  // larger than one output chunk, and compressible
}

TEST(GzipDecoder, DecodesWholeAndPiecewiseInput) {
  const std::string plain = longText();
  const std::string packed = gzipped(plain);
  for (const std::size_t pieceSize :
       {packed.size(), std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    GzipDecoder decoder;
    std::string out;
    for (std::size_t at = 0; at < packed.size(); at += pieceSize)
      ASSERT_TRUE(decoder.feed(std::string_view(packed).substr(at, pieceSize), out)) << pieceSize;
    EXPECT_TRUE(out == plain) << "piece size " << pieceSize << ", " << out.size() << " bytes";
  }
}

TEST(GzipDecoder, DecodesMembersInARow) {
  GzipDecoder decoder;
  std::string out;
  EXPECT_TRUE(decoder.feed(gzipped("first,") + gzipped("second"), out));
  EXPECT_EQ(out, "first,second");
}

TEST(GzipDecoder, KeepsWhatWasDecodedBeforeTruncationOrDamage) {
  const std::string plain = longText();
  const std::string packed = gzipped(plain);

  {  // truncated: no fault
    GzipDecoder decoder;
    std::string out;
    EXPECT_TRUE(decoder.feed(std::string_view(packed).substr(0, packed.size() / 2), out));
    EXPECT_FALSE(out.empty());
    EXPECT_TRUE(out == plain.substr(0, out.size()));
  }
  {  // corrupt data in the middle
    std::string broken = packed;
    for (std::size_t i = broken.size() / 2; i < broken.size() / 2 + 64; ++i) broken[i] ^= 0x5a;
    GzipDecoder decoder;
    std::string out;
    EXPECT_FALSE(decoder.feed(broken, out));
    // Damaged deflate data may decode to wrong bytes before the fault shows; what came before
    // the damage is intact.
    ASSERT_GT(out.size(), 1000u);
    EXPECT_TRUE(out.compare(0, 1000, plain, 0, 1000) == 0);
    EXPECT_FALSE(decoder.feed(packed, out)) << "stays damaged";
  }
  {  // checksum mismatch in the trailer: all data decoded, the stream still fails
    std::string badTrailer = gzipped("hello");
    badTrailer[badTrailer.size() - 8] ^= 1;
    GzipDecoder decoder;
    std::string out;
    EXPECT_FALSE(decoder.feed(badTrailer, out));
  }
  {  // not gzip at all
    GzipDecoder decoder;
    std::string out;
    EXPECT_FALSE(decoder.feed("plain text, not compressed", out));
    EXPECT_EQ(out, "");
  }
  {  // junk after a complete member
    GzipDecoder decoder;
    std::string out;
    EXPECT_FALSE(decoder.feed(gzipped("done") + "junk", out));
    EXPECT_EQ(out, "done");
  }
}

// A bomb: a few kilobytes that inflate to megabytes. The decoder stops at its limit however
// the input is cut, and never holds more than the limit.
TEST(GzipDecoder, StopsBeforeTheLimit) {
  const std::string plain(4 * 1024 * 1024, '\0');
  const std::string packed = gzipped(plain);
  ASSERT_LT(packed.size(), 16u * 1024);
  const struct {
    std::size_t limit;
    bool fits;
  } cases[] = {{plain.size(), true}, {plain.size() - 1, false}, {1000, false}, {0, false}};
  for (const auto& c : cases) {
    for (const std::size_t pieceSize : {packed.size(), std::size_t{100}}) {
      GzipDecoder decoder;
      std::string out;
      bool ok = true;
      for (std::size_t at = 0; ok && at < packed.size(); at += pieceSize)
        ok = decoder.feed(std::string_view(packed).substr(at, pieceSize), out, c.limit);
      EXPECT_EQ(ok, c.fits) << c.limit << " in pieces of " << pieceSize;
      EXPECT_EQ(decoder.tooLarge(), !c.fits) << c.limit;
      EXPECT_LE(out.size(), c.limit);
      EXPECT_LE(out.capacity(), std::max<std::size_t>(c.limit, 15)) << c.limit;
      EXPECT_FALSE(decoder.feed(packed, out, c.limit) && !c.fits) << "stays stopped";
    }
  }
}

}  // namespace
}  // namespace http
