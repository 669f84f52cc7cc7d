// devcontroller: a small controller for trying hov on this machine. It listens on loopback
// (127.0.0.1 port 8000 unless told otherwise), answers the instance and policy requests with a
// short text, keeps connections alive, and logs every request it gets to standard error with
// the seconds since it started (escaped: log_text.h). It serves a capped number of connections
// at once, one thread each, and goes on when accepting a connection fails for a while (too
// many open files). On request it behaves like a controller that is still starting,
// one that sheds load, or one that never answers (settings.h; `devcontroller --help`).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "accept_failure.h"
#include "admission.h"
#include "connection_limit.h"
#include "log_text.h"
#include "request.h"
#include "routes.h"
#include "settings.h"

namespace devcontroller {

namespace {

using Clock = std::chrono::steady_clock;

// The time the controller started: log lines and admissions count from it.
const Clock::time_point& started() {
  static const Clock::time_point start = Clock::now();
  return start;
}

double secondsSinceStart() {
  return std::chrono::duration<double>(Clock::now() - started()).count();
}

void log(const std::string& line) {
  // One write per line, so lines of concurrent connections do not mix.
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%.3f ", secondsSinceStart());
  std::string text = "devcontroller: " + std::string(stamp) + line + "\n";
  [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
}

bool sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// How requests are answered, shared by the connections.
struct Behaviour {
  bool neverAnswer = false;
  std::unique_ptr<AdmissionControl> admission;  // none admits every registration
};

// The reply to a request: the route's answer, unless the registration is shed.
Reply respond(const Request& request, Behaviour& behaviour) {
  if (behaviour.admission) {
    if (std::optional<std::string> host = registeringHost(request)) {
      Admission admission = behaviour.admission->decide(*host, secondsSinceStart());
      if (!admission.admitted) return shed(admission.retryAfterSeconds);
    }
  }
  return answer(request);
}

// Serves one connection: requests one after the other until the client closes it, asks to
// close, or sends something unreadable. A controller that never answers keeps reading and
// holds the connection as long as the client does.
void serve(int fd, std::string peer, Behaviour& behaviour) {
  if (!behaviour.neverAnswer) {
    timeval idle{60, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
  }
  std::string buffer;
  bool continueSent = false;
  char chunk[16384];
  for (;;) {
    ParseResult parsed = parseRequest(buffer);
    if (parsed.status == ParseStatus::Malformed) {
      log(peer + " malformed request: " + escapedForLog(parsed.problem));
      sendAll(fd, serialize(Reply{400, "Bad Request", parsed.problem + "\n"}, false));
      break;
    }
    if (parsed.status == ParseStatus::Complete) {
      const Request& request = parsed.request;
      std::string seen = peer + " " + escapedForLog(request.method + " " + request.target);
      std::string body = request.body.empty() ? "" : "  body: " + escapedForLog(request.body);
      if (behaviour.neverAnswer) {
        log(seen + " -> no answer" + body);
        buffer.erase(0, parsed.consumed);
        continue;
      }
      Reply reply = respond(request, behaviour);
      bool keepAlive = request.keepAlive();
      std::string fields;
      for (const auto& [name, value] : reply.fields) fields += " " + name + ": " + value;
      log(seen + " -> " + std::to_string(reply.status) + fields + body);
      if (!sendAll(fd, serialize(reply, keepAlive)) || !keepAlive) break;
      buffer.erase(0, parsed.consumed);
      continueSent = false;
      continue;
    }
    if (!behaviour.neverAnswer && !continueSent && buffer.find("\r\n\r\n") != std::string::npos &&
        buffer.find("100-continue") != std::string::npos) {
      sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
      continueSent = true;
    }
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
}

std::string peerText(const sockaddr_storage& address) {
  char host[INET6_ADDRSTRLEN] = "?";
  unsigned port = 0;
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &v4.sin_addr, host, sizeof host);
    port = ntohs(v4.sin_port);
    return std::string(host) + ":" + std::to_string(port);
  }
  const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
  inet_ntop(AF_INET6, &v6.sin6_addr, host, sizeof host);
  port = ntohs(v6.sin6_port);
  return "[" + std::string(host) + "]:" + std::to_string(port);
}

// The address to listen on: the setting's IPv4 or IPv6 address and its port.
struct ListenAddress {
  sockaddr_storage address{};
  socklen_t length = 0;
  int family = AF_INET;
};

std::optional<ListenAddress> listenAddressOf(const Settings& settings) {
  ListenAddress where;
  auto& v4 = reinterpret_cast<sockaddr_in&>(where.address);
  auto& v6 = reinterpret_cast<sockaddr_in6&>(where.address);
  const uint16_t port = htons(static_cast<uint16_t>(settings.port));
  if (inet_pton(AF_INET, settings.listenAddress.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    v4.sin_port = port;
    where.length = sizeof v4;
  } else if (inet_pton(AF_INET6, settings.listenAddress.c_str(), &v6.sin6_addr) == 1) {
    where.family = AF_INET6;
    v6.sin6_family = AF_INET6;
    v6.sin6_port = port;
    where.length = sizeof v6;
  } else {
    return std::nullopt;
  }
  return where;
}

void reportCannotListen(const Settings& settings) {
  std::fprintf(stderr, "devcontroller: cannot listen on %s port %d: %s\n",
               settings.listenAddress.c_str(), settings.port, std::strerror(errno));
}

// The listening socket, after the time the settings ask it to refuse connections; -1 when it
// cannot be had, said on standard error.
int openListener(const Settings& settings, const ListenAddress& where) {
  int listener = ::socket(where.family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (listener < 0 ||
      ::bind(listener, reinterpret_cast<const sockaddr*>(&where.address), where.length) != 0) {
    reportCannotListen(settings);
    return -1;
  }
  if (settings.refuseSeconds > 0) {
    // Bound but not listening: the port is ours, and every connection to it is refused.
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", settings.refuseSeconds);
    log("refusing connections on " + peerText(where.address) + " for " + seconds + " s");
    std::this_thread::sleep_until(started() +
                                  std::chrono::duration<double>(settings.refuseSeconds));
  }
  // A fleet connects by the hundred at once: the backlog takes them all, so that none waits
  // for the client's own connection retry.
  if (::listen(listener, SOMAXCONN) != 0) {
    reportCannotListen(settings);
    return -1;
  }
  log("listening on " + peerText(where.address));
  return listener;
}

// Serves the connection on a thread of its own, which leaves the limit when it ends.
void serveOnThread(int fd, const sockaddr_storage& peer, Behaviour& behaviour,
                   ConnectionLimit& limit) {
  try {
    std::thread([fd, who = peerText(peer), &behaviour, &limit] {
      serve(fd, who, behaviour);
      limit.leave();
    }).detach();
  } catch (const std::system_error& e) {
    // No thread to be had: this connection is closed, the next ones may find one.
    log(std::string("cannot serve a connection: ") + e.what());
    ::close(fd);
    limit.leave();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Accepts connections for ever, at most the limit at once; returns 1 when accepting fails for
// good. The behaviour and the limit outlive the connections' threads.
int acceptConnections(int listener, Behaviour& behaviour, ConnectionLimit& limit) {
  bool failing = false;  // the last accept failed: its cause is logged once, not at every try
  for (;;) {
    if (!limit.tryEnter()) {
      log(std::to_string(limit.most()) +
          " connections open, the most served at once: the next "
          "waits until one ends");
      limit.enter();
    }
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
    if (fd >= 0) {
      failing = false;
      serveOnThread(fd, peer, behaviour, limit);
      continue;
    }
    const int error = errno;
    limit.leave();
    const AfterAcceptFailure after = afterAcceptFailure(error);
    if (after == AfterAcceptFailure::AcceptAgain) continue;
    if (after == AfterAcceptFailure::Stop) {
      std::fprintf(stderr, "devcontroller: accept: %s\n", std::strerror(error));
      return 1;
    }
    if (!failing) log(std::string("accept: ") + std::strerror(error) + "; going on");
    failing = true;
    // Descriptors or memory come back as connections end; trying at once would spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

int run(int argc, char** argv) {
  started();
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
    std::fputs(usageText(), stdout);
    return 0;
  }
  SettingsResult read = readSettings(words);
  if (!read.error.empty()) {
    std::fprintf(stderr, "devcontroller: %s\n%s", read.error.c_str(), usageText());
    return 2;
  }
  const Settings& settings = read.settings;
  static Behaviour behaviour;
  behaviour.neverAnswer = settings.neverAnswer;
  if (settings.admitPerSecond > 0)
    behaviour.admission = std::make_unique<AdmissionControl>(settings.admitPerSecond);

  const std::optional<ListenAddress> where = listenAddressOf(settings);
  if (!where) {
    std::fprintf(stderr, "devcontroller: not an IP address: %s\n", settings.listenAddress.c_str());
    return 2;
  }
  const int listener = openListener(settings, *where);
  if (listener < 0) return 1;
  static ConnectionLimit limit(settings.maxConnections);
  return acceptConnections(listener, behaviour, limit);
}

}  // namespace

}  // namespace devcontroller

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  return devcontroller::run(argc, argv);
}
