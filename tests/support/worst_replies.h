// The worst replies a controller can send within the client's limits, written once for the test
// that proves the program's memory bounded against them (tests/hostile) and for the benchmark
// that measures it (bench/worst_replies.sh, through the worst_replies program): failed replies
// with bodies near the body limit, heads of millions of tiny fields, fields and reason phrases as
// long as a head may be, hundreds of thousands of interim replies, redirects to a Location of
// megabytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport::worst {

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kBodyLimit = 16 * kMiB;
constexpr std::size_t kHeadLimit = 10 * kMiB;
/// The bytes every escaped body holds: one short of the body limit.
constexpr std::size_t kEscapedSize = kBodyLimit - 1;
/// The size of a long field's value, a reason phrase or a Location: just under the head limit,
/// with room for the status line and the framing fields.
constexpr std::size_t kLongSize = kHeadLimit - 64;
/// The tiny fields ("a:") of the reply of many fields.
constexpr std::size_t kTinyFields = kLongSize / 4;

/// The kinds of worst reply, each a complete reply sent to every request:
///   error-gzip      500 with a gzip body inflating to kEscapedSize bytes, every one a byte the
///                   error line escapes (four bytes shown per byte)
///   error-plain     500 with a plain body of such bytes
///   bodies          200 with such a body
///   fields          200 with a head of kTinyFields tiny fields
///   long-field      200 with one field of kLongSize bytes, every byte escaped in the trace
///   long-reason     200 with a reason phrase of kLongSize such bytes
///   interim         100 Continue, as many as fit a head, before a 200
///   interim-fields  ten interim replies of 250000 tiny fields each, before a 200
///   long-location   a redirect to a path of kLongSize bytes
///   bad-location    a redirect to a Location of kLongSize bytes that is no URL
const std::vector<std::string_view>& kinds();

/// The reply of that kind (megabytes, made on each call); empty for no kind of the catalogue.
std::string reply(std::string_view kind);

}  // namespace testsupport::worst
