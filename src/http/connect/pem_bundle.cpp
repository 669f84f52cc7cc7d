#include "http/connect/pem_bundle.h"

#include <string>

#include "http/connect/certificate_subject.h"

namespace http {

namespace {

constexpr std::string_view kBegin = "-----BEGIN ";
constexpr std::string_view kEnd = "-----END ";
constexpr std::string_view kDashes = "-----";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The most of a line the library reads at once; the rest of a longer line is read as the next.
constexpr std::size_t kPieceOfLine = 254;
// How much more of a certificate is decoded while its subject is not whole.
constexpr std::size_t kPiece = 192;

// One read of a line: from `start` to `end` (its line feed included, when it has one within 254
// bytes), of which the library sees what comes before the first NUL byte.
struct Piece {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string_view seen;
  bool endsLine = false;
};

Piece pieceAt(std::string_view text, std::size_t at) {
  const std::string_view window = text.substr(at, kPieceOfLine);
  const std::size_t feed = window.find('\n');
  const std::string_view read =
      feed == std::string_view::npos ? window : window.substr(0, feed + 1);
  return {at, at + read.size(), read.substr(0, read.find('\0')), read.ends_with('\n')};
}

// Without the trailing bytes the library drops before it compares a BEGIN or END line: each
// byte up to the space, compared as a char (signed on most platforms, so bytes above 0x7f go
// too, as they do in the library built for the same platform).
std::string_view withoutTrailingBlanks(std::string_view line) {
  while (!line.empty() && line.back() <= ' ') line.remove_suffix(1);
  return line;
}

// The name of a BEGIN line ("-----BEGIN NAME-----"), when the line is one.
std::optional<std::string_view> beginName(std::string_view line) {
  line = withoutTrailingBlanks(line);
  if (line.size() < kBegin.size() + kDashes.size() || !line.starts_with(kBegin) ||
      !line.ends_with(kDashes))
    return std::nullopt;
  return line.substr(kBegin.size(), line.size() - kBegin.size() - kDashes.size());
}

bool isCertificateName(std::string_view name) {
  return name == "CERTIFICATE" || name == "X509 CERTIFICATE" || name == "TRUSTED CERTIFICATE";
}

// The body decoded a piece at a time until its subject is whole: most certificates show it
// within their first few hundred bytes, and the rest is never decoded. Sets the key of the
// subject, or the subject's encoding when it has none.
void readSubject(std::string_view body, PemCertificate& certificate) {
  Base64Reader reader(body);
  std::string der;
  SubjectSearch search;
  do {
    if (!reader.readUpTo(der.size() + kPiece, der)) return;
    search = locateSubject(der);
  } while (search.outcome == SubjectSearch::NeedMore && !reader.ended());
  if (search.outcome != SubjectSearch::Found) return;
  const std::string_view subject = std::string_view(der).substr(search.begin, search.size);
  certificate.subjectKey = subjectKey(subject);
  if (!certificate.subjectKey) certificate.subjectWithoutKey = subject;
}

// The rest of a block after its BEGIN line, from `bodyStart`: where its body ends, where the
// block ends, and how. Counts the lines it reads.
struct Block {
  enum Ending { Ended, OtherEnd, NextBegin, TextEnd } ending = TextEnd;
  std::size_t bodyEnd = 0;
  std::size_t end = 0;
};
Block blockFrom(std::string_view text, std::size_t bodyStart, std::string_view name,
                std::size_t& lines) {
  std::size_t at = bodyStart;
  while (at < text.size()) {
    const Piece piece = pieceAt(text, at);
    if (piece.seen.empty()) break;  // the library reads no further
    if (piece.seen.starts_with(kEnd)) {
      lines += piece.endsLine ? 1 : 0;
      const std::string_view line = withoutTrailingBlanks(piece.seen);
      const bool named = line.size() == kEnd.size() + name.size() + kDashes.size() &&
                         line.substr(kEnd.size(), name.size()) == name && line.ends_with(kDashes);
      return {named ? Block::Ended : Block::OtherEnd, piece.start, piece.end};
    }
    if (beginName(piece.seen)) return {Block::NextBegin, piece.start, piece.start};
    lines += piece.endsLine ? 1 : 0;
    at = piece.end;
  }
  return {Block::TextEnd, at, at};
}

}  // namespace

PemReading readPemCertificates(std::string_view text, std::size_t most) {
  PemReading reading;
  std::size_t lines = 0;  // the lines read whole so far
  // A line read first (at the start, or after a block's END line) may open with a byte-order
  // mark.
  bool firstRead = true;
  for (std::size_t at = 0; at < text.size();) {
    const Piece piece = pieceAt(text, at);
    if (piece.seen.empty()) break;  // a line that starts with NUL ends the text for the library
    std::string_view seen = piece.seen;
    if (firstRead && seen.size() > kByteOrderMark.size() && seen.starts_with(kByteOrderMark))
      seen.remove_prefix(kByteOrderMark.size());
    firstRead = false;
    const std::size_t line = lines + 1;
    lines += piece.endsLine ? 1 : 0;
    const std::optional<std::string_view> name = beginName(seen);
    if (!name) {
      at = piece.end;
      continue;
    }
    const Block block = blockFrom(text, piece.end, *name, lines);
    if (isCertificateName(*name)) {
      if (reading.certificates.size() == most) {
        reading.cut = true;
        break;
      }
      PemCertificate certificate;
      certificate.pem = text.substr(piece.start, block.end - piece.start);
      certificate.withTrustSettings = *name == "TRUSTED CERTIFICATE";
      certificate.line = line;
      certificate.whole = block.ending == Block::Ended;
      if (certificate.whole)
        readSubject(text.substr(piece.end, block.bodyEnd - piece.end), certificate);
      reading.certificates.push_back(certificate);
    }
    if (block.ending == Block::TextEnd) break;
    firstRead = block.ending != Block::NextBegin;
    at = block.end;
  }
  return reading;
}

}  // namespace http
