#include "fake_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "request.h"

namespace e2e {

namespace {

struct Connection {
  int fd = -1;
  int index = 0;
  std::string buffer;
};

void sendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

FakeServer::FakeServer(const std::string& address, std::uint16_t port, std::vector<Step> script)
    : script_(std::move(script)) {
  sockaddr_storage storage{};
  socklen_t length = 0;
  auto& v4 = reinterpret_cast<sockaddr_in&>(storage);
  auto& v6 = reinterpret_cast<sockaddr_in6&>(storage);
  if (inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    v4.sin_port = htons(port);
    length = sizeof v4;
  } else if (inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    length = sizeof v6;
  } else {
    error_ = "not an address: " + address;
    return;
  }
  listener_ = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
      ::listen(listener_, 16) != 0) {
    error_ = "cannot listen on " + address + " port " + std::to_string(port) + ": " +
             std::strerror(errno);
    return;
  }
  thread_ = std::thread([this] { serve(); });
}

FakeServer::~FakeServer() { finish(); }

std::vector<Received> FakeServer::finish() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) {
    ::close(listener_);
    listener_ = -1;
  }
  return received_;
}

// One thread serves every connection with poll, so a client may open a new connection while
// an older one is idle. Once stopping, it makes one last pass over what is already readable.
void FakeServer::serve() {
  std::vector<Connection> open;
  char chunk[65536];
  bool lastPass = false;
  for (;;) {
    std::vector<pollfd> fds{{listener_, POLLIN, 0}};
    for (const Connection& c : open) fds.push_back({c.fd, POLLIN, 0});
    int ready = ::poll(fds.data(), fds.size(), lastPass ? 0 : 20);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && (fds[0].revents & POLLIN)) {
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) open.push_back({fd, accepted_++, {}});
    }
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (ready <= 0 || fds[i].revents == 0) continue;
      Connection& c = open[i - 1];
      ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
      if (n <= 0) {
        ::close(c.fd);
        c.fd = -1;
        continue;
      }
      c.buffer.append(chunk, static_cast<std::size_t>(n));
      for (;;) {
        devcontroller::ParseResult parsed = devcontroller::parseRequest(c.buffer);
        if (parsed.status == devcontroller::ParseStatus::NeedMore) break;
        if (parsed.status == devcontroller::ParseStatus::Malformed) {
          received_.push_back({c.index, c.buffer, "", "", ""});
          ::close(c.fd);
          c.fd = -1;
          break;
        }
        received_.push_back({c.index, c.buffer.substr(0, parsed.consumed), parsed.request.method,
                             parsed.request.target, parsed.request.body});
        c.buffer.erase(0, parsed.consumed);
        if (nextStep_ >= script_.size()) {
          ::close(c.fd);
          c.fd = -1;
          break;
        }
        const Step& step = script_[nextStep_++];
        sendAll(c.fd, step.reply);
        if (step.closeAfter) {
          ::close(c.fd);
          c.fd = -1;
          break;
        }
      }
    }
    std::erase_if(open, [](const Connection& c) { return c.fd < 0; });
    if (lastPass) break;
    if (stopping_) lastPass = true;
  }
  for (const Connection& c : open) ::close(c.fd);
}

std::string reply(int status, const std::string& reason, const std::string& body,
                  const std::vector<std::string>& fields) {
  std::string wire = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  for (const std::string& field : fields) wire += field + "\r\n";
  wire += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return wire;
}

}  // namespace e2e
