#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "http/connect/bounded_file.h"
#include "text/ascii.h"

namespace http {

namespace {

// "no such file or directory": the system's reason as the other causes are written.
std::string systemReason(int error) {
  return text::lowerAscii(std::generic_category().message(error));
}

// Why a file of this status is not read; empty when it is.
std::string statusProblem(const struct stat& status, std::size_t limit) {
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  if (static_cast<std::uintmax_t>(status.st_size) > limit) return "larger than " + sizeText(limit);
  return {};
}

// The file opened for reading when it is one to read, else -1 and the problem. Its status is
// asked before it is opened, so that no device is ever opened (opening some acts: a tape
// rewinds, a watchdog arms), and again once it is open, in case the path changed in between;
// opened without blocking, so that a FIFO put there in between cannot hold the open either.
int openChecked(const std::string& path, std::size_t limit, std::string& problem) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    problem = systemReason(errno);
    return -1;
  }
  problem = statusProblem(status, limit);
  if (!problem.empty()) return -1;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    problem = systemReason(errno);
    return -1;
  }
  if (::fstat(fd, &status) != 0) problem = systemReason(errno);
  else problem = statusProblem(status, limit);
  if (problem.empty()) return fd;
  ::close(fd);
  return -1;
}

}  // namespace

std::string sizeText(std::size_t bytes) {
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

BoundedFile readBoundedFile(const std::string& path, std::size_t limit,
                            std::chrono::steady_clock::time_point deadline) {
  BoundedFile file;
  const int fd = openChecked(path, limit, file.problem);
  if (fd < 0) return file;
  constexpr std::size_t kChunk = 64 * 1024;
  std::string text;
  for (;;) {
    if (std::chrono::steady_clock::now() >= deadline) {
      file.problem = "not read within the time limit";
      break;
    }
    // One byte past the limit tells a file that grew since it was checked.
    const std::size_t at = text.size();
    text.resize(at + std::min(kChunk, limit + 1 - at));
    const ssize_t got = ::read(fd, text.data() + at, text.size() - at);
    if (got < 0) {
      text.resize(at);
      if (errno == EINTR) continue;
      file.problem = systemReason(errno);
      break;
    }
    text.resize(at + static_cast<std::size_t>(got));
    if (got == 0) {
      file.text = std::move(text);
      break;
    }
    if (text.size() > limit) {
      file.problem = "larger than " + sizeText(limit);
      break;
    }
  }
  ::close(fd);
  return file;
}

std::string boundedFileProblem(const std::string& path, std::size_t limit) {
  std::string problem;
  const int fd = openChecked(path, limit, problem);
  if (fd >= 0) ::close(fd);
  return problem;
}

}  // namespace http
