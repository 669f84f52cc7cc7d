#include "network_namespace.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "run_program.h"

namespace testsupport {

NetworkNamespace::NetworkNamespace() {
  // A namespace belongs to a thread, and to what the thread starts; /proc/thread-self names the
  // calling thread's, where /proc/self would name the main thread's.
  original_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  if (original_ < 0) {
    unavailable_ = std::string("/proc/thread-self/ns/net: ") + std::strerror(errno);
    return;
  }
  if (::unshare(CLONE_NEWNET) != 0) {
    unavailable_ = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
    ::close(original_);
    original_ = -1;
    return;
  }
  const ProgramResult setup =
      runProgram("/bin/bash", {std::string(HOV_TESTSUPPORT_DIR) + "/namespace_addresses.sh"});
  if (setup.status != 0)
    setupError_ = setup.err.empty() ? "status " + std::to_string(setup.status) : setup.err;
}

NetworkNamespace::~NetworkNamespace() {
  if (original_ < 0) return;
  // Staying in the test's namespace would put every later test of this process into it.
  if (::setns(original_, CLONE_NEWNET) != 0) {
    std::perror("leaving the test's network namespace");
    std::abort();
  }
  ::close(original_);
}

}  // namespace testsupport
