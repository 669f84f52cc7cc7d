// Files that a setting or the system names, read only when they are what they claim to be: a
// regular file (after symbolic links), of at most a given size, read before a deadline. A FIFO
// there would block the run for ever, a device such as /dev/zero feed it without end, a huge
// file fill its memory; none of them is opened for reading.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace http {

/// The text of a file, or why it was not read.
struct BoundedFile {
  /// The whole file; none when it was not read.
  std::optional<std::string> text;
  /// Why it was not read: "not a regular file", "larger than 1 MiB", "not read within the time
  /// limit", or the system's reason ("no such file or directory", "permission denied").
  std::string problem;
};

/// The file at `path` when it is a regular file of at most `limit` bytes, read whole before
/// `deadline`. It is opened without blocking and checked again once open, so that a path
/// swapped for a FIFO in between cannot block either.
BoundedFile readBoundedFile(const std::string& path, std::size_t limit,
                            std::chrono::steady_clock::time_point deadline);

/// Why the file at `path` would not be read by readBoundedFile (which it does not read);
/// empty when it would be: a regular file of at most `limit` bytes.
std::string boundedFileProblem(const std::string& path, std::size_t limit);

/// "1 MiB", "16 MiB", "512 KiB", "100 bytes": a bound as the problem texts name it.
std::string sizeText(std::size_t bytes);

}  // namespace http
