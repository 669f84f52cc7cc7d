// The kit's catalogue of worst replies (worst_replies.h) served for the benchmark, so that the
// benchmark measures the very replies the memory test proves.
// Usage: serve_worst_replies ADDRESS PORT: listens, prints "listening", and answers every request
// with the reply whose kind is the registration's host name (hostname= in the instance request's
// query or the policy request's form); a request of no kind has its connection closed. Serves
// until it is ended by a signal.
// serve_worst_replies --kinds: prints the kinds, one a line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "fake_controller.h"
#include "worst_replies.h"

namespace {

// The value of hostname= in the query of the target, or else in the form of the body.
std::string hostNameOf(const testsupport::Request& request) {
  for (std::string text : {request.target, request.body}) {
    for (char& c : text)
      if (c == '?') c = '&';
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('&', start);
      if (end == std::string::npos) end = text.size();
      const std::string part = text.substr(start, end - start);
      if (part.rfind("hostname=", 0) == 0) return part.substr(9);
      start = end + 1;
    }
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  namespace worst = testsupport::worst;
  if (argc == 2 && std::string(argv[1]) == "--kinds") {
    for (std::string_view kind : worst::kinds())
      std::printf("%.*s\n", static_cast<int>(kind.size()), kind.data());
    return 0;
  }
  const int port = argc == 3 ? std::atoi(argv[2]) : 0;
  if (port <= 0 || port > 65535) {
    std::fputs("usage: serve_worst_replies ADDRESS PORT | serve_worst_replies --kinds\n", stderr);
    return 2;
  }
  std::map<std::string, std::string, std::less<>> replies;
  for (std::string_view kind : worst::kinds()) replies.emplace(kind, worst::reply(kind));
  testsupport::FakeController server(argv[1], static_cast<std::uint16_t>(port),
                                     [&replies](testsupport::Peer& peer) {
                                       while (auto request = peer.readRequest()) {
                                         const auto found = replies.find(hostNameOf(*request));
                                         if (found == replies.end() || !peer.send(found->second))
                                           return;
                                       }
                                     });
  if (!server.error().empty()) {
    std::fprintf(stderr, "serve_worst_replies: %s\n", server.error().c_str());
    return 1;
  }
  std::puts("listening");
  std::fflush(stdout);
  for (;;) ::pause();
}
