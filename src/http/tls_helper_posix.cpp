/*
 * Derives the places to look for hov-tls from a program's path, and finds that path for the
 * running process.
 */
#include <limits.h>
#include <sys/auxv.h>
#include <unistd.h>

#include "http/tls_helper.h"

namespace http {

std::vector<std::string> tlsHelperCandidates(std::string_view program) {
  const std::size_t slash = program.rfind('/');
  // A bare "hov" gives "./hov-tls"; "/hov" leaves the folder empty, which gives "/hov-tls".
  const std::string folder(slash == std::string_view::npos ? "." : program.substr(0, slash));
  return {folder + "/hov-tls", folder + "/../libexec/hov/hov-tls"};
}

std::string ownProgramPath() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) return std::string(path, static_cast<std::size_t>(length));
  const auto* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  return started != nullptr ? std::string(started) : std::string();
}

}  // namespace http
