// Names on Linux: c-ares reads /etc/hosts and then asks the DNS servers of /etc/resolv.conf
// (with its search, ndots, timeout and attempts options), driven here by poll() until the answer
// or the deadline. HOSTALIASES, LOCALDOMAIN and RES_OPTIONS count as for the C library. The C
// library's resolver is never called: in a static program it would load the host's name-service
// modules, and with them the host's own C library.
//
// c-ares reads the files it is given to the end, whatever they are: a FIFO blocks it, /dev/zero
// keeps it busy for ever, a line of 300 MB takes as much memory, and none of it heeds the
// deadline. So every file is checked here first (a regular file, after symbolic links, within
// its bound, before the deadline) and c-ares only reads the ones that pass. /etc/hosts and
// resolv.conf, whose paths the system fixes, c-ares reads itself after their check (only their
// owner, the administrator, could swap them in between); c-ares 1.18 takes neither as text, and
// reading them here instead would mean parsing them as it does. The HOSTALIASES file, whose path
// anyone's environment names, c-ares never reads: it is read and applied here.
#include <ares.h>
#include <netinet/in.h>
#include <poll.h>

#include <algorithm>
#include <mutex>

#include "http/connect/bounded_file.h"
#include "http/connect/host_aliases.h"
#include "http/connect/resolver.h"
#include "http/connect/resolver_options.h"
#include "platform/environment.h"
#include "platform/environment_settings.h"
#include "text/ascii.h"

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

// The largest file of each kind the lookup reads. Real ones are far smaller: a resolv.conf
// holds a few lines, an aliases file a few dozen. The largest hosts files in use are the
// blocklists some machines install as /etc/hosts, a few hundred thousand names in some 6 MB;
// c-ares reads the hosts file at every lookup, a line at a time in a buffer as long as the
// longest line, so its bound also bounds that buffer (32 MiB for a file of one line) and the time
// a lookup spends reading it.
constexpr std::size_t kResolvConfBound = 1024 * 1024;
constexpr std::size_t kHostAliasesBound = 1024 * 1024;
constexpr std::size_t kHostsBound = 16 * 1024 * 1024;
constexpr const char* kHostsPath = "/etc/hosts";  // where c-ares reads it

// A setting of the environment; empty when unset.
std::string environmentSetting(const platform::EnvironmentSetting& setting) {
  return platform::environmentVariable(std::string(setting.name).c_str()).value_or("");
}

// What a lookup reads before c-ares starts, checked; each file that fails its check is told to
// the settings' observer and left out.
struct Sources {
  std::string lookedUp;     // the name, or its alias from HOSTALIASES
  bool hostsFile = false;   // /etc/hosts is read
  bool resolvConf = false;  // the resolv.conf of the settings is read
  ResolverOptions waits;    // from resolv.conf and RES_OPTIONS
};

Sources readSources(std::string_view name, Clock::time_point deadline,
                    const ResolverSettings& settings) {
  const auto skip = [&](const std::string& path, std::string_view setting, std::string problem) {
    if (settings.skipped)
      settings.skipped(SkippedResolverFile{std::string(name), path, setting, std::move(problem)});
  };
  Sources sources;
  sources.lookedUp = std::string(name);
  // c-ares reads the aliases only for a name of one label; so does this.
  const std::string aliases = environmentSetting(platform::settings::kHostAliases);
  if (!aliases.empty() && name.find('.') == std::string_view::npos) {
    const BoundedFile file = readBoundedFile(aliases, kHostAliasesBound, deadline);
    if (file.text) {
      if (auto alias = findHostAlias(*file.text, name)) sources.lookedUp = std::move(*alias);
    } else {
      skip(aliases, platform::settings::kHostAliases.name, file.problem);
    }
  }
  // Tests that name their own DNS servers read no hosts file.
  if (settings.nameServers.empty()) {
    const std::string problem = boundedFileProblem(kHostsPath, kHostsBound);
    sources.hostsFile = problem.empty();
    if (!sources.hostsFile) skip(kHostsPath, {}, problem);
  }
  const BoundedFile conf = readBoundedFile(settings.resolvConf, kResolvConfBound, deadline);
  sources.resolvConf = conf.text.has_value();
  if (!sources.resolvConf) skip(settings.resolvConf, {}, conf.problem);
  // c-ares reads RES_OPTIONS itself, but gives its timeout and attempts no say over the ones
  // set here.
  sources.waits = readResolverOptions(conf.text.value_or(""),
                                      environmentSetting(platform::settings::kResOptions));
  return sources;
}

// One channel per lookup: each reads the system's files afresh, and nothing of it outlives the
// lookup.
class Channel {
 public:
  Channel(const ResolverSettings& settings, const Sources& sources) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { ares_library_init(ARES_LIB_INIT_ALL); });
    ares_options options{};
    // /etc/hosts, then DNS, whatever /etc/nsswitch.conf or /etc/host.conf say; tests ask
    // their own DNS server only.
    char files[] = "fb";
    char dnsOnly[] = "b";
    options.lookups = sources.hostsFile ? files : dnsOnly;
    // A resolv.conf left out is given as a path that names no file: c-ares then goes on with
    // its defaults, as when the system has none.
    std::string path = sources.resolvConf ? settings.resolvConf : std::string();
    options.resolvconf_path = path.data();
    options.timeout = static_cast<int>(sources.waits.timeout.count());
    options.tries = sources.waits.attempts;
    // The aliases were applied by readSources.
    options.flags = ARES_FLAG_NOALIASES;
    status_ = ares_init_options(&channel_, &options,
                                ARES_OPT_LOOKUPS | ARES_OPT_RESOLVCONF | ARES_OPT_TIMEOUTMS |
                                    ARES_OPT_TRIES | ARES_OPT_FLAGS);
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
  // Nothing is read once the deadline has passed.
  if (Clock::now() >= deadline) {
    lookup.timedOut = true;
    lookup.cause = prefix + "i/o timeout";
    return lookup;
  }
  const Sources sources = readSources(name, deadline, settings);
  Answer answer;  // outlives the channel, whose end would call back for what is still asked
  Channel channel(settings, sources);
  if (channel.status() != ARES_SUCCESS) {
    lookup.cause = prefix + failureText(channel.status());
    return lookup;
  }
  ares_addrinfo_hints hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  // No service: a service name would be looked up through the C library.
  ares_getaddrinfo(channel.get(), sources.lookedUp.c_str(), nullptr, &hints, collect, &answer);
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
