// Runs a program as a child of its own and reports that child's peak resident memory. A test
// cannot ask this of the programs it starts itself: a child started from the test process counts
// the test's memory (the replies it serves, megabytes of them) in its peak, which spans the exec
// that started the program. Started from this small process, the program's peak is its own.
// Usage: peak_memory REPORT PROGRAM [ARGUMENTS...]: writes the peak in KiB and a line feed to the
// file REPORT, and ends as the program did (with its status, or by the signal that ended it).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: peak_memory REPORT PROGRAM [ARGUMENTS...]\n", stderr);
    return 2;
  }
  pid_t pid = 0;
  if (const int failed = posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ)) {
    std::fprintf(stderr, "peak_memory: cannot start %s: %s\n", argv[2], std::strerror(failed));
    return 127;
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr || std::fprintf(report, "%ld\n", usage.ru_maxrss) < 0 ||
      std::fclose(report) != 0) {
    std::fprintf(stderr, "peak_memory: cannot write %s\n", argv[1]);
    return 125;
  }
  if (WIFSIGNALED(status)) {
    std::signal(WTERMSIG(status), SIG_DFL);
    std::raise(WTERMSIG(status));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
