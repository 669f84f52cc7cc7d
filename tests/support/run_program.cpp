#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

extern char** environ;

namespace testsupport {

namespace {

std::vector<std::string> mergedEnvironment(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    std::string line = *entry;
    std::string name = line.substr(0, line.find('='));
    if (!changes.count(name)) merged.push_back(line);
  }
  for (const auto& [name, value] : changes)
    if (value) merged.push_back(name + "=" + *value);
  return merged;
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The pipes between the test and the child: [0] read end, [1] write end; -1 where unused.
struct Pipes {
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  ~Pipes() {
    for (int* pair : {in, out, err})
      for (int i = 0; i < 2; ++i) closeFd(pair[i]);
  }
};

void makePipe(int fds[2]) {
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

void setUpOutput(posix_spawn_file_actions_t& actions, Output output, Pipes& pipes) {
  switch (output) {
    case Output::Closed: posix_spawn_file_actions_addclose(&actions, 1); break;
    case Output::FullDevice:
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
      break;
    case Output::Captured:
    case Output::PipeReaderGone:
    case Output::PipeReadOneByte:
      makePipe(pipes.out);
      posix_spawn_file_actions_adddup2(&actions, pipes.out[1], 1);
      break;
  }
}

// The argument or environment strings of a child, with the null-terminated array of pointers
// posix_spawn takes.
class CStrings {
 public:
  explicit CStrings(std::vector<std::string> strings) : strings_(std::move(strings)) {
    for (std::string& text : strings_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  char* const* data() const { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// The child's standard streams and working folder, made from the options; the pipes the test
// reads and writes are left in `pipes`.
void setUpStreams(posix_spawn_file_actions_t& actions, const ProgramOptions& options,
                  Pipes& pipes) {
  makePipe(pipes.in);
  posix_spawn_file_actions_adddup2(&actions, pipes.in[0], 0);
  setUpOutput(actions, options.output, pipes);
  if (options.errorClosed) {
    posix_spawn_file_actions_addclose(&actions, 2);
  } else {
    makePipe(pipes.err);
    posix_spawn_file_actions_adddup2(&actions, pipes.err[1], 2);
  }
  if (options.workingDirectory)
    posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory->c_str());
  if (options.output == Output::PipeReaderGone) closeFd(pipes.out[0]);
}

// Starts the child with its streams set up; closes the child's ends of the pipes here.
pid_t startChild(const std::string& program, const std::vector<std::string>& args,
                 const ProgramOptions& options, Pipes& pipes) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  setUpStreams(actions, options, pipes);
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  const CStrings childArgv(std::move(argv));
  const CStrings childEnvironment(mergedEnvironment(options.env));

  // This process ignores SIGPIPE (a child that does not read its input must not kill the test);
  // a program that does not guard its own writes must still show it.
  ::signal(SIGPIPE, SIG_IGN);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, childArgv.data(),
                                  childEnvironment.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  closeFd(pipes.in[0]);
  closeFd(pipes.out[1]);
  closeFd(pipes.err[1]);
  if (spawned != 0)
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));
  return pid;
}

// One turn of the exchange with a running child: reads what is ready on its output and error
// pipes, writes what its input can take; a pipe that ends is closed.
void serveStreams(const pollfd (&ready)[4], const ProgramOptions& options, Pipes& pipes,
                  std::size_t& written, ProgramResult& result) {
  char buffer[65536];
  for (int i = 0; i < 2; ++i) {
    if (!(ready[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    int& fd = i == 0 ? pipes.out[0] : pipes.err[0];
    const bool oneByte = i == 0 && options.output == Output::PipeReadOneByte;
    const ssize_t n = ::read(fd, buffer, oneByte ? 1 : sizeof buffer);
    if (n > 0) (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
    if (n <= 0 || oneByte) closeFd(fd);
  }
  if (ready[2].revents & (POLLOUT | POLLERR | POLLHUP)) {
    const ssize_t n =
        ::write(pipes.in[1], options.input.data() + written, options.input.size() - written);
    if (n > 0) written += static_cast<std::size_t>(n);
    if (n < 0 || written == options.input.size()) closeFd(pipes.in[1]);
  }
}

// Feeds the child its input and reads its streams until they and the child have ended, or until
// the limit, where the child is killed.
void exchangeWithChild(pid_t pid, const ProgramOptions& options, Pipes& pipes,
                       ProgramResult& result) {
  // The child's end is seen through a descriptor that polls like the pipes, so every wait below
  // is one poll with the time left.
  int exitFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (options.input.empty()) closeFd(pipes.in[1]);

  std::size_t written = 0;
  const auto deadline = std::chrono::steady_clock::now() + options.limit;
  while (pipes.out[0] >= 0 || pipes.err[0] >= 0 || pipes.in[1] >= 0 || exitFd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      result.timedOut = true;
      break;
    }
    pollfd ready[4] = {{pipes.out[0], POLLIN, 0},
                       {pipes.err[0], POLLIN, 0},
                       {pipes.in[1], POLLOUT, 0},
                       {exitFd, POLLIN, 0}};
    if (::poll(ready, 4, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    serveStreams(ready, options, pipes, written, result);
    if (ready[3].revents) closeFd(exitFd);  // ended; reaped by the caller
  }
  closeFd(exitFd);
}

}  // namespace

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const ProgramOptions& options) {
  if (!options.launcher.empty()) {
    std::vector<std::string> launched(options.launcher.begin() + 1, options.launcher.end());
    launched.push_back(program);
    launched.insert(launched.end(), args.begin(), args.end());
    ProgramOptions direct = options;
    direct.launcher.clear();
    return runProgram(options.launcher.front(), launched, direct);
  }
  Pipes pipes;
  const pid_t pid = startChild(program, args, options, pipes);
  ProgramResult result;
  exchangeWithChild(pid, options, pipes, result);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::string hovBinary() {
  if (const char* path = std::getenv("HOV_BINARY"); path && *path) return path;
#ifdef HOV_BINARY_PATH
  return HOV_BINARY_PATH;
#else
  throw std::runtime_error("HOV_BINARY is not set");
#endif
}

std::string findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string searched = std::string(path ? path : "/usr/bin:/bin") + ":/usr/sbin:/sbin";
  std::string_view rest = searched;
  while (!rest.empty()) {
    std::string_view dir = rest.substr(0, rest.find(':'));
    std::string candidate = std::string(dir.empty() ? "." : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (dir.size() == rest.size()) break;
    rest.remove_prefix(dir.size() + 1);
  }
  return name;
}

}  // namespace testsupport
