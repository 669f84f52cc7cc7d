// Silent addresses for the shell-driven tests and the benchmarks: the test kit's SilentListener
// (dead_ports.h), whose full queue is proven, on each address given, so that no script keeps a
// listener of its own whose silence nobody checked.
// Usage: silent_listeners PORT ADDRESS...: listens on each address (IPv4 or IPv6 text) at PORT,
// fills each queue, prints "silent" once every address drops the SYNs that reach it, and holds
// the addresses until it is ended by a signal. Ends with status 1 and the address at fault when
// one cannot be made silent.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dead_ports.h"

int main(int argc, char** argv) {
  const int port = argc > 2 ? std::atoi(argv[1]) : 0;
  if (port <= 0 || port > 65535) {
    std::fputs("usage: silent_listeners PORT ADDRESS...\n", stderr);
    return 2;
  }
  std::vector<std::unique_ptr<testsupport::SilentListener>> listeners;
  for (int i = 2; i < argc; ++i) {
    auto& listener = listeners.emplace_back(
        std::make_unique<testsupport::SilentListener>(argv[i], static_cast<std::uint16_t>(port)));
    if (listener->port() == 0) {
      std::fprintf(stderr, "silent_listeners: cannot listen on %s port %d\n", argv[i], port);
      return 1;
    }
    if (!listener->fillQueue()) {
      std::fprintf(stderr, "silent_listeners: %s port %d still answers past a full queue\n",
                   argv[i], port);
      return 1;
    }
  }
  std::puts("silent");
  std::fflush(stdout);
  for (;;) ::pause();
}
