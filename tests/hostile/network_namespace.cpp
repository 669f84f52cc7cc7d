/*
 * Enters a new network namespace on a helper thread, gives its loopback device the controller
 * address, then runs the body there; a failed step is handed back as text and the body is skipped.
 */
#include "network_namespace.h"

#include <sched.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "run_program.h"

namespace hostile {

std::optional<std::string> inNetworkNamespace(const std::function<void()>& body) {
  std::optional<std::string> unavailable;
  // A namespace belongs to the thread that enters it, and to what that thread starts.
  std::thread inside([&] {
    if (::unshare(CLONE_NEWNET) != 0) {
      unavailable = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
      return;
    }
    const testsupport::ProgramResult setup = testsupport::runProgram(
        "/bin/sh", {"-c", "PATH=$PATH:/usr/sbin:/sbin; ip link set lo up && ip addr add " +
                              std::string(kNamespaceController) + "/24 dev lo"});
    if (setup.status != 0) {
      unavailable = "setting up the loopback device failed: " + setup.err;
      return;
    }
    body();
  });
  // The lambda writes unavailable by reference, so it may be read only after the join.
  inside.join();
  return unavailable;
}

}  // namespace hostile
