// Names on Linux: c-ares reads /etc/hosts and then asks the DNS servers of /etc/resolv.conf
// (with its search, ndots, timeout and attempts options), driven here by poll() until the answer
// or the deadline. HOSTALIASES, LOCALDOMAIN and RES_OPTIONS count as for the C library. The C
// library's resolver is never called: in a static program it would load the host's name-service
// modules, and with them the host's own C library.
#include <ares.h>
#include <netinet/in.h>
#include <poll.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>

#include "text/ascii.h"
#include "http/connect/resolver.h"
#include "http/connect/resolver_options.h"
#include "platform/environment.h"
#include "platform/environment_settings.h"

namespace http {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

namespace {

// What the answer of one lookup left behind; filled in by c-ares's callback.
struct Answer {
  bool done = false;
  int status = ARES_SUCCESS;
  std::vector<asio::ip::address> addresses;
};

void collect(void* argument, int status, int /*timeouts*/, ares_addrinfo* result) {
  auto& answer = *static_cast<Answer*>(argument);
  answer.done = true;
  answer.status = status;
  if (!result) return;
  for (const ares_addrinfo_node* node = result->nodes; node; node = node->ai_next) {
    if (node->ai_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(node->ai_addr);
      asio::ip::address_v4::bytes_type bytes;
      std::copy_n(reinterpret_cast<const unsigned char*>(&in->sin_addr), 4, bytes.begin());
      answer.addresses.emplace_back(asio::ip::address_v4(bytes));
    } else if (node->ai_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(node->ai_addr);
      asio::ip::address_v6::bytes_type bytes;
      std::copy_n(reinterpret_cast<const unsigned char*>(&in6->sin6_addr), 16, bytes.begin());
      answer.addresses.emplace_back(asio::ip::address_v6(bytes));
    }
  }
  ares_freeaddrinfo(result);
}

std::string failureText(int status) {
  switch (status) {
    case ARES_ENOTFOUND:
    case ARES_ENODATA:
    case ARES_EBADNAME:
    case ARES_ENONAME: return "no such host";
    case ARES_ETIMEOUT: return "no answer from the name servers";
    // A failure answered by every server, or every server refusing the question: c-ares 1.18
    // reports both as "could not contact DNS servers".
    case ARES_ESERVFAIL:
    case ARES_EREFUSED:
    case ARES_ECONNREFUSED: return "temporary failure in name resolution";
    default: return text::lowerAscii(ares_strerror(status));
  }
}

// One channel per lookup: each reads the system's files afresh, and nothing of it outlives the
// lookup.
class Channel {
 public:
  explicit Channel(const ResolverSettings& settings) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { ares_library_init(ARES_LIB_INIT_ALL); });
    ares_options options{};
    // /etc/hosts, then DNS, whatever /etc/nsswitch.conf or /etc/host.conf say; tests ask
    // their own DNS server only.
    char files[] = "fb";
    char dnsOnly[] = "b";
    options.lookups = settings.nameServers.empty() ? files : dnsOnly;
    std::string path = settings.resolvConf;
    options.resolvconf_path = path.data();
    std::ifstream file(settings.resolvConf, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // c-ares reads RES_OPTIONS itself, but gives its timeout and attempts no say over the
    // ones set here.
    const std::optional<std::string> environmentOptions =
        platform::environmentVariable(std::string(platform::settings::kResOptions.name).c_str());
    const ResolverOptions waits = readResolverOptions(text, environmentOptions.value_or(""));
    options.timeout = static_cast<int>(waits.timeout.count());
    options.tries = waits.attempts;
    status_ = ares_init_options(
        &channel_, &options,
        ARES_OPT_LOOKUPS | ARES_OPT_RESOLVCONF | ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES);
    if (status_ == ARES_SUCCESS && !settings.nameServers.empty())
      status_ = ares_set_servers_ports_csv(channel_, settings.nameServers.c_str());
  }
  ~Channel() {
    if (channel_) ares_destroy(channel_);
  }
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  int status() const { return status_; }
  ares_channel get() const { return channel_; }

 private:
  ares_channel channel_ = nullptr;
  int status_ = ARES_SUCCESS;
};

// Waits for c-ares's sockets, or for its next timeout, but not past the deadline; then lets
// c-ares act on what happened.
void step(ares_channel channel, Clock::time_point deadline) {
  ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
  const int bits = ares_getsock(channel, sockets, ARES_GETSOCK_MAXNUM);
  pollfd fds[ARES_GETSOCK_MAXNUM];
  nfds_t count = 0;
  for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
    short events = 0;
    if (ARES_GETSOCK_READABLE(bits, i)) events |= POLLIN;
    if (ARES_GETSOCK_WRITABLE(bits, i)) events |= POLLOUT;
    if (events) fds[count++] = pollfd{sockets[i], events, 0};
  }
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
  timeval most{static_cast<time_t>(left.count() / 1000000),
               static_cast<suseconds_t>(left.count() % 1000000)};
  timeval wait{};
  const timeval* chosen = ares_timeout(channel, &most, &wait);
  const long long millis =
      static_cast<long long>(chosen->tv_sec) * 1000 + (chosen->tv_usec + 999) / 1000;
  const int ready = poll(fds, count, static_cast<int>(std::clamp<long long>(millis, 0, 60000)));
  if (ready <= 0) {
    // Nothing to read: c-ares looks at its timeouts (an interrupted wait only comes back here).
    ares_process_fd(channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
    return;
  }
  for (nfds_t i = 0; i < count; ++i) {
    const short got = fds[i].revents;
    if (!got) continue;
    const bool readable = got & (POLLIN | POLLERR | POLLHUP);
    const bool writable = got & (POLLOUT | POLLERR | POLLHUP);
    ares_process_fd(channel, readable ? fds[i].fd : ARES_SOCKET_BAD,
                    writable ? fds[i].fd : ARES_SOCKET_BAD);
  }
}

}  // namespace

NameLookup lookUpName(std::string_view name, Clock::time_point deadline,
                      const ResolverSettings& settings) {
  NameLookup lookup;
  const std::string prefix = "lookup " + std::string(name) + ": ";
  Answer answer;  // outlives the channel, whose end would call back for what is still asked
  Channel channel(settings);
  if (channel.status() != ARES_SUCCESS) {
    lookup.cause = prefix + failureText(channel.status());
    return lookup;
  }
  ares_addrinfo_hints hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  // No service: a service name would be looked up through the C library.
  ares_getaddrinfo(channel.get(), std::string(name).c_str(), nullptr, &hints, collect, &answer);
  while (!answer.done) {
    if (Clock::now() >= deadline) {
      ares_cancel(channel.get());  // calls back with ARES_ECANCELLED
      lookup.timedOut = true;
      lookup.cause = prefix + "i/o timeout";
      return lookup;
    }
    step(channel.get(), deadline);
  }
  if (answer.status != ARES_SUCCESS || answer.addresses.empty()) {
    lookup.cause =
        prefix + failureText(answer.status == ARES_SUCCESS ? ARES_ENODATA : answer.status);
    return lookup;
  }
  lookup.addresses = std::move(answer.addresses);
  return lookup;
}

}  // namespace http
