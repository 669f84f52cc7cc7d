// TLS on Linux through hov-tls: hov makes the TCP connection (directly or through a proxy's
// tunnel), then starts hov-tls with that socket and one end of a socket pair; hov-tls runs the
// handshake, says how it went, and carries the plain bytes both ways. The TLS library thus stays
// out of hov's own image, which is relocated at every start (see tlshelper/protocol.h).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/error.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

#include "http/ascii.h"
#include "http/deadline.h"
#include "http/tls.h"
#include "http/tls_helper.h"
#include "tlshelper/protocol.h"

namespace http {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using local = asio::local::stream_protocol;
using namespace tls_helper;

namespace {

// hov-tls, started and not yet reaped.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (pid_ < 0) return;
    // The connection is no longer wanted, whatever hov-tls is doing with it.
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t release() { return std::exchange(pid_, -1); }

 private:
  pid_t pid_;
};

// A descriptor closed at the end of its scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The plain side of the connection: hov's requests go to hov-tls as they are; the server's
// bytes come back in frames, ended by the end of the stream or the failure that ended it.
class HelperTransport : public Transport {
 public:
  HelperTransport(local::socket socket, pid_t child) : socket_(std::move(socket)), child_(child) {}

  ~HelperTransport() override {
    boost::system::error_code ignored;
    socket_.close(ignored);
  }

  std::size_t readSome(char* into, std::size_t size, boost::system::error_code& ec) override {
    while (dataLeft_ == 0) {
      if (ended_) {
        ec = end_;
        return 0;
      }
      readFrameHead(ec);
      if (ec) return 0;
    }
    const std::size_t n =
        socket_.read_some(asio::buffer(into, std::min<std::size_t>(size, dataLeft_)), ec);
    dataLeft_ -= static_cast<std::uint32_t>(n);
    return n;
  }

  std::size_t writeAll(std::string_view bytes, boost::system::error_code& ec) override {
    return asio::write(socket_, asio::buffer(bytes.data(), bytes.size()), ec);
  }

  bool idleConnectionBroken() override {
    if (dataLeft_ > 0 || ended_ || !socket_.is_open()) return true;
    // Anything pending (a frame nobody asked for, the end of the server's stream) or the end
    // of hov-tls itself.
    char byte;
    const ssize_t n = ::recv(socket_.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
  }

 private:
  void readFrameHead(boost::system::error_code& ec) {
    char head[5];
    asio::read(socket_, asio::buffer(head, 1), ec);
    if (ec) return;  // hov-tls ended: the stream ends with it
    switch (head[0]) {
      case kData:
        asio::read(socket_, asio::buffer(head + 1, 4), ec);
        if (!ec) dataLeft_ = getNumber(head + 1);
        return;
      case kEnd:
        ended_ = true;
        end_ = asio::error::eof;
        return;
      case kFailure:
        asio::read(socket_, asio::buffer(head + 1, 4), ec);
        if (ec) return;
        ended_ = true;
        end_ = boost::system::error_code(static_cast<int>(getNumber(head + 1)),
                                         boost::system::system_category());
        return;
      default:
        ended_ = true;
        end_ = boost::system::error_code(EPROTO, boost::system::system_category());
        return;
    }
  }

  local::socket socket_;
  Child child_;  // after the socket: reaped once its end is closed
  std::uint32_t dataLeft_ = 0;
  bool ended_ = false;
  boost::system::error_code end_;
};

std::string systemText(int number) { return lowerAscii(std::strerror(number)); }

// The installed hov-tls, or empty.
std::string findHelper(const std::string& configured) {
  const std::vector<std::string> candidates =
      configured.empty() ? tlsHelperCandidates(ownProgramPath()) : std::vector{configured};
  for (const std::string& path : candidates)
    if (::access(path.c_str(), X_OK) == 0) return path;
  return {};
}

// A copy of `fd` above the descriptors the child is given, so that giving one cannot overwrite
// another; closed on exec.
int above(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, kExtraRootsFile + 1); }

// The extra roots in an anonymous file that only the child gets.
int rootsFile(const std::string& pem) {
  const int fd = ::memfd_create("hov-tls-roots", MFD_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t written = 0;
  while (written < pem.size()) {
    const ssize_t n = ::write(fd, pem.data() + written, pem.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return -1;
    }
    written += static_cast<std::size_t>(n);
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

// Starts hov-tls with the server socket, the child's end of the pair and the extra roots;
// returns its process id, or -1 with errno set.
pid_t startHelper(const std::string& path, int server, int plain, int roots,
                  std::vector<std::string> arguments, const std::vector<std::string>& environment) {
  const Descriptor serverCopy(above(server)), plainCopy(above(plain)),
      rootsCopy(roots >= 0 ? above(roots) : -1);
  if (serverCopy.get() < 0 || plainCopy.get() < 0 || (roots >= 0 && rootsCopy.get() < 0))
    return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the copies it makes; everything else is closed.
  posix_spawn_file_actions_adddup2(&actions, serverCopy.get(), kServerSocket);
  posix_spawn_file_actions_adddup2(&actions, plainCopy.get(), kPlainSocket);
  if (roots >= 0) posix_spawn_file_actions_adddup2(&actions, rootsCopy.get(), kExtraRootsFile);
  posix_spawn_file_actions_addclosefrom_np(&actions, roots >= 0 ? kExtraRootsFile + 1
                                                                : kExtraRootsFile);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int failed =
      ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    errno = failed;
    return -1;
  }
  return pid;
}

enum class Status { Received, TimedOut, Ended };

// Reads hov-tls's status line within `limit`, byte by byte so that nothing after the line (the
// server's first frames) is taken from the socket.
Status readStatus(asio::io_context& io, local::socket& socket,
                  std::chrono::steady_clock::duration limit, std::string& line) {
  char byte = 0;
  std::function<void(const boost::system::error_code&, std::size_t)> onByte;
  const DeadlineOutcome outcome =
      runBefore(io, socket, std::chrono::steady_clock::now() + limit, [&](auto finished) {
        onByte = [&, finished](const boost::system::error_code& ec, std::size_t) {
          if (ec) return finished(ec);
          if (line.size() > kStatusLimit) return finished(asio::error::message_size);
          if (byte == '\n') return finished(ec);
          line += byte;
          asio::async_read(socket, asio::buffer(&byte, 1), onByte);
        };
        asio::async_read(socket, asio::buffer(&byte, 1), onByte);
      });
  if (outcome.timedOut) return Status::TimedOut;
  return outcome.error ? Status::Ended : Status::Received;
}

}  // namespace

struct TlsConnector::Impl {
  std::string extraPem;
  std::vector<std::string> environment;  ///< the trust settings, as hov-tls's environment
  std::string helper;
};

TlsConnector::TlsConnector(const ClientOptions& options) : impl_(std::make_unique<Impl>()) {
  impl_->extraPem = options.extraTrustedCertificates;
  impl_->helper = options.tlsHelper;
  if (options.environment) {
    for (const char* name : {"SSL_CERT_FILE", "SSL_CERT_DIR"}) {
      if (const std::optional<std::string> value = options.environment(name))
        impl_->environment.push_back(std::string(name) + "=" + *value);
    }
  }
}

TlsConnector::~TlsConnector() = default;

std::unique_ptr<Transport> TlsConnector::handshake(asio::io_context& io, tcp::socket socket,
                                                   std::string_view host,
                                                   std::chrono::steady_clock::duration limit,
                                                   std::string& cause) {
  const std::string helper = findHelper(impl_->helper);
  if (helper.empty()) {
    cause = "TLS handshake failed: hov-tls not found beside the program";
    return nullptr;
  }
  const auto notStarted = [&](int number) {
    cause = "TLS handshake failed: hov-tls could not be started: " + systemText(number);
    return nullptr;
  };
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return notStarted(errno);
  Descriptor ours(pair[0]);
  const Descriptor theirs(pair[1]);
  const Descriptor roots(impl_->extraPem.empty() ? -1 : rootsFile(impl_->extraPem));
  if (!impl_->extraPem.empty() && roots.get() < 0) return notStarted(errno);

  std::vector<std::string> arguments{
      helper, std::string(host),
      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count())};
  if (roots.get() >= 0) arguments.emplace_back(kExtraRootsArgument);
  const pid_t pid = startHelper(helper, socket.native_handle(), theirs.get(), roots.get(),
                                std::move(arguments), impl_->environment);
  if (pid < 0) return notStarted(errno);
  Child child(pid);
  boost::system::error_code ignored;
  socket.close(ignored);  // hov-tls holds the connection now

  local::socket plain(io);
  boost::system::error_code failed;
  plain.assign(local(), ours.get(), failed);
  if (failed) return notStarted(failed.value());
  ours.release();

  std::string status;
  switch (readStatus(io, plain, limit, status)) {
    case Status::TimedOut:
      cause = "TLS handshake timeout";
      return nullptr;
    case Status::Ended:
      cause = "TLS handshake failed: hov-tls ended without an answer";
      return nullptr;
    case Status::Received:
      break;
  }
  if (status != kHandshakeDone) {
    cause = status;
    return nullptr;
  }
  // Handed over to the transport, which reaps hov-tls when the connection is closed.
  return std::make_unique<HelperTransport>(std::move(plain), child.release());
}

}  // namespace http
