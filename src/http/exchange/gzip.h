// Streaming gzip decoding of reply bodies.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace http {

class GzipDecoder {
 public:
  GzipDecoder();
  ~GzipDecoder();
  GzipDecoder(const GzipDecoder&) = delete;
  GzipDecoder& operator=(const GzipDecoder&) = delete;

  /// Decodes the next piece of the stream (pieces may split it anywhere) and appends the bytes
  /// to `out`. Several gzip members in a row decode as one stream. Returns false once the
  /// stream is damaged (bad header, corrupt data, checksum mismatch, bytes after the end that
  /// start no new member); the bytes decoded before the fault stay in `out`. Also returns false,
  /// with tooLarge() true, before `out` would grow past `limit` bytes: a small piece may decode
  /// to a great many bytes.
  bool feed(std::string_view piece, std::string& out, std::size_t limit = std::string::npos);

  /// True once feed stopped at its limit.
  bool tooLarge() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace http
