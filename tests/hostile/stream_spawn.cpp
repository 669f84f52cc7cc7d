/*
 * Starts a program with its standard output closed, full or broken as asked, and gathers what its
 * streams and its end show. Spawn actions wire the child's descriptors, one poll loop drains
 * standard error and takes at most one byte of output, then awaitChild reaps the child. Loop and
 * reaping share one deadline, so the limit covers the whole run.
 */
#include "stream_spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "run_program.h"

extern char** environ;

namespace hostile {

namespace {

// Waits for the child, at most until the deadline, then kills it.
void awaitChild(pid_t pid, std::chrono::steady_clock::time_point deadline, StreamRun& run) {
  int status = 0;
  for (;;) {
    // WNOHANG keeps the wait bounded: the child is checked about every 10 ms, and after SIGKILL a
    // blocking wait collects it so that no zombie stays.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      run.timedOut = true;
      ::waitpid(pid, &status, 0);
      break;
    }
    ::usleep(10000);
  }
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
}

}  // namespace

StreamRun runWithStreams(const std::string& program, const std::vector<std::string>& args, Output output,
                         bool stderrClosed, std::chrono::milliseconds limit) {
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  // Close-on-exec keeps the pipe ends out of the child except for the copies dup2 makes; a stray
  // reading end there would keep the pipe from breaking.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (output == Output::PipeReaderGone) {
    ::close(out[0]);
    out[0] = -1;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  switch (output) {
    case Output::Closed: posix_spawn_file_actions_addclose(&actions, 1); break;
    case Output::FullDevice: posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0); break;
    case Output::PipeReaderGone:
    case Output::PipeReadOneByte: posix_spawn_file_actions_adddup2(&actions, out[1], 1); break;
  }
  if (stderrClosed)
    posix_spawn_file_actions_addclose(&actions, 2);
  else
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);

  // The test process itself ignores SIGPIPE; the child must not inherit that.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  testsupport::restoreSigpipeInChild(attributes);

  // argv points into these strings, so argvStore must be complete before the pointers are taken:
  // growing it could move them.
  std::vector<std::string> argvStore{program};
  argvStore.insert(argvStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argvStore) argv.push_back(arg.data());
  argv.push_back(nullptr);

  ::signal(SIGPIPE, SIG_IGN);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    if (out[0] >= 0) ::close(out[0]);
    ::close(err[0]);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));
  }

  StreamRun run;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool errOpen = true;
  // With the parent's writing ends closed, a pipe the child does not hold reads as end of file at
  // once, so Closed and FullDevice leave firstByte empty.
  while (errOpen || out[0] >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // poll ignores a negative descriptor and zeroes its revents, so a finished stream drops out.
    pollfd fds[2] = {{errOpen ? err[0] : -1, POLLIN, 0}, {out[0], POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    char buffer[65536];
    if (fds[0].revents) {
      const ssize_t n = ::read(err[0], buffer, sizeof buffer);
      if (n > 0) run.err.append(buffer, static_cast<std::size_t>(n));
      else errOpen = false;
    }
    if (out[0] >= 0 && fds[1].revents) {
      // One byte, then the reader goes away, as `| head -c 1` does.
      const ssize_t n = ::read(out[0], buffer, 1);
      if (n > 0) run.firstByte = std::string(1, buffer[0]);
      ::close(out[0]);
      out[0] = -1;
    }
  }
  // Still open only if the loop stopped early, on the deadline or a failed poll.
  if (out[0] >= 0) ::close(out[0]);
  ::close(err[0]);
  awaitChild(pid, deadline, run);
  return run;
}

}  // namespace hostile
