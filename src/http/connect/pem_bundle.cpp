#include "http/connect/pem_bundle.h"

#include <string>

#include "http/connect/certificate_subject.h"

namespace http {

namespace {

constexpr std::string_view kBegin = "-----BEGIN ";
constexpr std::string_view kEnd = "-----END ";
constexpr std::string_view kDashes = "-----";
// How much more of a certificate is decoded while its subject is not whole.
constexpr std::size_t kPiece = 192;

// The line at `at` (without its line feed, carriage return or trailing spaces), and where the
// next one starts.
std::string_view lineAt(std::string_view text, std::size_t at, std::size_t& next) {
  const std::size_t feed = text.find('\n', at);
  next = feed == std::string_view::npos ? text.size() : feed + 1;
  std::string_view line = text.substr(at, next - at);
  while (!line.empty() &&
         (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  return line;
}

bool isCertificateName(std::string_view name) {
  return name == "CERTIFICATE" || name == "X509 CERTIFICATE" || name == "TRUSTED CERTIFICATE";
}

// The body decoded a piece at a time until its subject is whole: most certificates show it
// within their first few hundred bytes, and the rest is never decoded.
std::optional<std::uint64_t> keyOfBody(std::string_view body) {
  Base64Reader reader(body);
  std::string der;
  SubjectSearch search;
  do {
    if (!reader.readUpTo(der.size() + kPiece, der)) return std::nullopt;
    search = locateSubject(der);
  } while (search.outcome == SubjectSearch::NeedMore && !reader.ended());
  if (search.outcome != SubjectSearch::Found) return std::nullopt;
  return subjectKey(std::string_view(der).substr(search.begin, search.size));
}

// The rest of a block whose BEGIN line names `name`, from `bodyStart`: its body, up to its END
// line, and where it ends; without an END line it takes the rest of the text. Counts the lines.
struct Block {
  std::string_view body;
  std::size_t end = 0;
  bool ended = false;
};
Block blockFrom(std::string_view text, std::size_t bodyStart, std::string_view name,
                std::size_t& lineNumber) {
  const std::string endLine = std::string(kEnd) + std::string(name) + std::string(kDashes);
  for (std::size_t at = bodyStart, next = 0; at < text.size(); at = next) {
    const std::string_view line = lineAt(text, at, next);
    ++lineNumber;
    if (line == endLine) return {text.substr(bodyStart, at - bodyStart), next, true};
  }
  return {text.substr(bodyStart), text.size(), false};
}

}  // namespace

std::vector<PemCertificate> readPemCertificates(std::string_view text) {
  std::vector<PemCertificate> certificates;
  std::size_t lineNumber = 0;
  for (std::size_t at = 0, next = 0; at < text.size(); at = next) {
    const std::string_view line = lineAt(text, at, next);
    const std::size_t beginLine = ++lineNumber;
    if (!line.starts_with(kBegin) || !line.ends_with(kDashes) ||
        line.size() < kBegin.size() + kDashes.size())
      continue;
    const std::string_view name =
        line.substr(kBegin.size(), line.size() - kBegin.size() - kDashes.size());
    const Block block = blockFrom(text, next, name, lineNumber);
    next = block.end;
    if (!isCertificateName(name)) continue;
    PemCertificate certificate;
    certificate.pem = text.substr(at, block.end - at);
    certificate.withTrustSettings = name == "TRUSTED CERTIFICATE";
    certificate.line = beginLine;
    if (block.ended) certificate.subjectKey = keyOfBody(block.body);
    certificates.push_back(certificate);
  }
  return certificates;
}

}  // namespace http
