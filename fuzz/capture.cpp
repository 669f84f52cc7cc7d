/*
 * Points descriptors 1 and 2 at two in-memory files while a call runs, then restores them and
 * returns what each file gathered. The files and saved descriptors are made on the first capture
 * and reused, so each capture empties the files for the next. A separate copy of standard error,
 * made before any capture, carries sanitizer reports and failure messages past the redirection.
 */
#include "capture.h"

#include <sanitizer/common_interface_defs.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace fuzz {

namespace {

int originalStderr = -1;

int memoryFile(const char* name) {
  const int fd = ::memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) std::abort();
  return fd;
}

// Everything written to the memory file since the last call, which empties it.
std::string takeContents(int fd) {
  const off_t size = ::lseek(fd, 0, SEEK_END);
  std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  // Descriptors made by dup2 share this file offset, so after a 5-byte capture without the seek,
  // the next one would start with 5 NUL bytes.
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) std::abort();
  return bytes;
}

void writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

void keepSanitizerReportsVisible() {
  if (originalStderr >= 0) return;
  originalStderr = ::dup(STDERR_FILENO);
  if (originalStderr < 0) std::abort();
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(originalStderr)));
}

Captured captureStreams(const std::function<void()>& call) {
  static const int outFile = memoryFile("fuzz-stdout");
  static const int errFile = memoryFile("fuzz-stderr");
  static const int savedOut = ::dup(STDOUT_FILENO);
  static const int savedErr = ::dup(STDERR_FILENO);
  if (savedOut < 0 || savedErr < 0) std::abort();

  ::dup2(outFile, STDOUT_FILENO);
  ::dup2(errFile, STDERR_FILENO);
  call();
  ::dup2(savedOut, STDOUT_FILENO);
  ::dup2(savedErr, STDERR_FILENO);
  return {takeContents(outFile), takeContents(errFile)};
}

void fail(const std::string& message) {
  // With no copy made yet (-1), the message goes to descriptor 2, which during a capture is the
  // memory file.
  writeAll(originalStderr >= 0 ? originalStderr : STDERR_FILENO,
           "fuzz check failed: " + message + "\n");
  std::abort();
}

}  // namespace fuzz
