#include "http/connect/staggered_connect.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "dead_ports.h"
#include "http/connect/socket_errors.h"
#include "skip.h"

namespace http {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using std::chrono::milliseconds;

tcp::endpoint at(const char* address, std::uint16_t port = 1) {
  return {asio::ip::make_address(address), port};
}

TEST(InterleaveFamilies, FamiliesTakeTurnsFromTheFirstAddresssOwn) {
  struct Case {
    std::vector<tcp::endpoint> given, tried;
  };
  const Case cases[] = {
      {{at("::1"), at("::2"), at("10.0.0.1"), at("10.0.0.2")},
       {at("::1"), at("10.0.0.1"), at("::2"), at("10.0.0.2")}},
      {{at("10.0.0.1"), at("::1"), at("::2"), at("::3")},
       {at("10.0.0.1"), at("::1"), at("::2"), at("::3")}},
      {{at("10.0.0.1"), at("10.0.0.2"), at("10.0.0.3")},
       {at("10.0.0.1"), at("10.0.0.2"), at("10.0.0.3")}},
      {{at("::1")}, {at("::1")}},
  };
  for (const Case& c : cases) EXPECT_EQ(interleaveFamilies(c.given), c.tried);
}

// What each address of a row is: a listener that takes the connection, one whose queue is full
// (its SYNs are dropped: the attempt hangs), or a port that refuses.
enum class Peer { Answers, Silent, Refuses };

struct Address {
  Peer peer;
  const char* host;  // all of 127.0.0.0/8 and ::1 are loopback
};

// The real sockets of a row, and the endpoints they have, in the row's order (A, B, C).
class Peers {
 public:
  Peers(asio::io_context& io, const std::vector<Address>& addresses) {
    for (const Address& address : addresses) {
      std::uint16_t port = 0;
      if (address.peer == Peer::Answers) {
        boost::system::error_code ec;
        auto& acceptor = answering_.emplace_back(std::make_unique<tcp::acceptor>(io));
        const tcp::endpoint local = at(address.host, 0);
        acceptor->open(local.protocol(), ec);
        if (!ec) acceptor->bind(local, ec);
        if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
        if (!ec) port = acceptor->local_endpoint().port();
      } else if (address.peer == Peer::Silent) {
        auto& silent =
            silent_.emplace_back(std::make_unique<testsupport::SilentListener>(address.host));
        if (silent->fillQueue()) port = silent->port();
      } else {
        port = refusing_.emplace_back(std::make_unique<testsupport::RefusingPort>(address.host))
                   ->port();
      }
      if (port == 0) error_ = std::string("no ") + address.host + " listener here";
      endpoints_.push_back(at(address.host, port));
    }
  }

  const std::vector<tcp::endpoint>& endpoints() const { return endpoints_; }
  const std::string& error() const { return error_; }
  // "A" for the first address of the row, "B" for the second, ...
  std::string letter(const tcp::endpoint& endpoint) const {
    for (std::size_t i = 0; i < endpoints_.size(); ++i)
      if (endpoints_[i] == endpoint) return std::string(1, static_cast<char>('A' + i));
    return "?";
  }

 private:
  std::vector<std::unique_ptr<tcp::acceptor>> answering_;
  std::vector<std::unique_ptr<testsupport::SilentListener>> silent_;
  std::vector<std::unique_ptr<testsupport::RefusingPort>> refusing_;
  std::vector<tcp::endpoint> endpoints_;
  std::string error_;
};

std::size_t openDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// Leaves this process `free` descriptors for the object's lifetime: the soft limit lowered to
// just above the `free` lowest unused numbers (a new descriptor takes the lowest), then restored.
class ScarceDescriptors {
 public:
  explicit ScarceDescriptors(int free) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlim_t limit = 0;
    for (int left = free; left > 0 && limit < saved_.rlim_cur; ++limit)
      if (::fcntl(static_cast<int>(limit), F_GETFD) == -1) --left;
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    lowered_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~ScarceDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  ScarceDescriptors(const ScarceDescriptors&) = delete;
  ScarceDescriptors& operator=(const ScarceDescriptors&) = delete;

  bool lowered() const { return lowered_; }

 private:
  rlimit saved_{};
  bool lowered_ = false;
};

struct Case {
  const char* name;
  std::vector<Address> addresses;
  milliseconds stagger;
  milliseconds limit;
  // The race as the observer saw it: "try B late" started a stagger or more after the attempt
  // before it, "try B at once" sooner.
  std::string events;
  std::string outcome;  // "connected to B", "A: connection refused", "A: i/o timeout"
  std::size_t maxInFlight = kMaxAttemptsInFlight;
  // The event (as `events` writes it) at which the observer blocks until the deadline has
  // passed, as a trace line written to a full pipe would.
  std::string stallAt = "";
  // Descriptors left to the race (none lowered when negative), and the event at which another
  // part of the process takes one that is free (the one an attempt's failure has just freed).
  int freeDescriptors = -1;
  std::string takeDescriptorAt = "";
};

// Runs each row over real loopback sockets. Rows where an attempt must start "at once" use a
// stagger far longer than a refusal takes, so that nothing there depends on the machine's speed.
// Whatever a row does to the observer, once the race has returned nothing of it is left to run.
void runRows(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asio::io_context io;
    Peers peers(io, c.addresses);
    ASSERT_EQ(peers.error(), "");
    tcp::socket unused(io);  // the io_context's own descriptors, made before they are counted
    const std::size_t before = openDescriptors();

    const auto deadline = std::chrono::steady_clock::now() + c.limit;
    std::string events;
    bool returned = false;
    int taken = -1;
    std::chrono::steady_clock::duration lastStart{};
    const auto observe = [&](const ConnectAttemptEvent& event) {
      EXPECT_FALSE(returned) << "the race told an event after it had returned";
      std::string text = peers.letter(event.endpoint);
      switch (event.kind) {
        case ConnectAttemptEvent::Kind::Started:
          text = "try " + text;
          if (event.number > 1)
            text += event.elapsed - lastStart >= c.stagger ? " late" : " at once";
          lastStart = event.elapsed;
          break;
        case ConnectAttemptEvent::Kind::Failed:
          text += " failed: " + socketErrorText(event.error);
          break;
        case ConnectAttemptEvent::Kind::Connected:
          text += " won, " + std::to_string(event.othersClosed) + " closed";
          break;
        case ConnectAttemptEvent::Kind::NoDescriptor:
          text += " waits: " + socketErrorText(event.error);
          break;
        case ConnectAttemptEvent::Kind::GivenUp: text += " given up"; break;
      }
      events += (events.empty() ? "" : ", ") + text;
      if (text == c.stallAt) std::this_thread::sleep_until(deadline + milliseconds(50));
      if (text == c.takeDescriptorAt) taken = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    };
    StaggeredOutcome got;
    {
      std::optional<ScarceDescriptors> scarce;
      if (c.freeDescriptors >= 0) {
        scarce.emplace(c.freeDescriptors);
        ASSERT_TRUE(scarce->lowered());
      }
      got = connectStaggered(io, peers.endpoints(), deadline, observe, c.stagger, c.maxInFlight);
    }
    returned = true;
    if (taken >= 0) ::close(taken);
    EXPECT_EQ(events, c.events);
    if (got.socket) {
      EXPECT_EQ("connected to " + peers.letter(got.socket->remote_endpoint()), c.outcome);
    } else {
      EXPECT_EQ(peers.letter(got.failedEndpoint) + ": " +
                    (got.timedOut ? "i/o timeout" : socketErrorText(got.error)),
                c.outcome);
    }
    // Every attempt but the winner is closed by the time the race returns,
    EXPECT_EQ(openDescriptors(), before + (got.socket ? 1 : 0));
    // and the io_context holds nothing of it: no handler to run, no operation pending (which
    // would keep it from stopping).
    io.restart();
    EXPECT_EQ(io.run_for(milliseconds(100)), 0u);
    EXPECT_TRUE(io.stopped());
  }
}

constexpr milliseconds kLong{10000};

TEST(StaggeredConnect, EachAddressIsTriedUntilOneConnects) {
  const milliseconds stagger = kConnectStagger;
  runRows({
      {"one answering address",
       {{Peer::Answers, "127.0.0.2"}},
       stagger,
       kLong,
       "try A, A won, 0 closed",
       "connected to A"},
      {"a silent first address waits beside the second, which wins",
       {{Peer::Silent, "127.0.0.2"}, {Peer::Answers, "127.0.0.3"}},
       stagger,
       kLong,
       "try A, try B late, B won, 1 closed",
       "connected to B"},
      {"a refused first address starts the second at once",
       {{Peer::Refuses, "127.0.0.2"}, {Peer::Answers, "127.0.0.3"}},
       kLong,
       kLong * 2,
       "try A, A failed: connection refused, try B at once, B won, 0 closed",
       "connected to B"},
      {"an answering first address: the others are never tried",
       {{Peer::Answers, "127.0.0.2"}, {Peer::Silent, "127.0.0.3"}},
       kLong,
       kLong * 2,
       "try A, A won, 0 closed",
       "connected to A"},
      {"two silent before one that answers: both closed as it wins",
       {{Peer::Silent, "127.0.0.2"}, {Peer::Silent, "127.0.0.3"}, {Peer::Answers, "127.0.0.4"}},
       stagger,
       kLong,
       "try A, try B late, try C late, C won, 2 closed",
       "connected to C"},
  });
}

TEST(StaggeredConnect, WhenEveryAddressFailsTheErrorNamesTheFirst) {
  runRows({
      {"every address refused: the first one's error",
       {{Peer::Refuses, "127.0.0.2"}, {Peer::Refuses, "127.0.0.3"}},
       kLong,
       kLong * 2,
       "try A, A failed: connection refused, try B at once, B failed: connection refused",
       "A: connection refused"},
      {"every address silent: the time-out names the first",
       {{Peer::Silent, "127.0.0.2"}, {Peer::Silent, "127.0.0.3"}},
       kConnectStagger,
       milliseconds(1200),
       "try A, try B late",
       "A: i/o timeout"},
      {"one silent address: waited for until the limit",
       {{Peer::Silent, "127.0.0.2"}},
       kConnectStagger,
       milliseconds(600),
       "try A",
       "A: i/o timeout"},
      {"a refused first and a silent second: the time-out names the one that was waiting",
       {{Peer::Refuses, "127.0.0.2"}, {Peer::Silent, "127.0.0.3"}},
       kLong,
       milliseconds(600),
       "try A, A failed: connection refused, try B at once",
       "B: i/o timeout"},
      {"a limit already passed: nothing is tried",
       {{Peer::Answers, "127.0.0.2"}, {Peer::Answers, "127.0.0.3"}},
       kConnectStagger,
       milliseconds(0),
       "",
       "A: i/o timeout"},
  });
}

// The families take turns: an IPv4 address after two IPv6 ones is the second tried.
TEST(StaggeredConnect, FamiliesTakeTurns) {
  if (testsupport::SilentListener("::1").port() == 0) {
    HOV_SKIP("no IPv6 loopback here");
  }
  runRows({
      {"IPv6 first, as the resolver gave it",
       {{Peer::Silent, "::1"}, {Peer::Silent, "::1"}, {Peer::Answers, "127.0.0.2"}},
       kConnectStagger,
       kLong,
       "try A, try C late, C won, 1 closed",
       "connected to C"},
      {"IPv4 first",
       {{Peer::Silent, "127.0.0.2"}, {Peer::Refuses, "127.0.0.3"}, {Peer::Answers, "::1"}},
       kConnectStagger,
       kLong,
       "try A, try C late, C won, 1 closed",
       "connected to C"},
  });
}

const std::vector<Address> threeSilentThenAnswering = {{Peer::Silent, "127.0.0.2"},
                                                       {Peer::Silent, "127.0.0.3"},
                                                       {Peer::Silent, "127.0.0.4"},
                                                       {Peer::Answers, "127.0.0.5"}};

// Attempts within the descriptors there are: no more than so many wait at once, and an attempt
// that finds no descriptor free waits for one instead of failing its address. When the next is
// due, the oldest attempt makes room.
TEST(StaggeredConnect, AttemptsStayWithinTheDescriptorsThereAre) {
  const milliseconds stagger{50};
  runRows({
      {"at most two at once: the oldest closed as the next is due", threeSilentThenAnswering,
       stagger, kLong,
       "try A, try B late, try C late, A given up, try D late, B given up, D won, 1 closed",
       "connected to D", 2},
      {"two descriptors: the next due waits for the oldest to make room", threeSilentThenAnswering,
       stagger, kLong,
       "try A, try B late, try C late, C waits: too many open files, A given up, try D late, "
       "D waits: too many open files, B given up, D won, 1 closed",
       "connected to D", kMaxAttemptsInFlight, "", 2},
      {"a descriptor freed by a failure and taken elsewhere: waited for until the next is due",
       {{Peer::Silent, "127.0.0.2"}, {Peer::Refuses, "127.0.0.3"}, {Peer::Answers, "127.0.0.4"}},
       milliseconds(200),
       kLong,
       "try A, try B late, B failed: connection refused, try C at once, "
       "C waits: too many open files, A given up, C won, 0 closed",
       "connected to C",
       kMaxAttemptsInFlight,
       "",
       2,
       "B failed: connection refused"},
      {"no descriptor at all: every address fails as before",
       {{Peer::Answers, "127.0.0.2"}, {Peer::Answers, "127.0.0.3"}},
       stagger,
       kLong,
       "try A, A failed: too many open files, try B at once, B failed: too many open files",
       "A: too many open files",
       kMaxAttemptsInFlight,
       "",
       0},
      {"the first address closed to make room and the others refused: its time-out",
       {{Peer::Silent, "127.0.0.2"}, {Peer::Refuses, "127.0.0.3"}},
       milliseconds(200),
       kLong,
       "try A, try B late, A given up, B failed: connection refused",
       "A: i/o timeout",
       1},
  });
}

// The observer blocks at each event of the race until the deadline has passed (a trace line
// written to a full pipe): the outcome is what the race had when the observer returned, and
// nothing of the race runs after it returns (the sanitizer build proves no handler touches it).
TEST(StaggeredConnect, AnObserverStalledPastTheDeadlineLeavesNothingBehind) {
  const milliseconds stagger{50};
  const milliseconds limit{1000};
  const std::vector<Address> silentThenAnswering = {{Peer::Silent, "127.0.0.2"},
                                                    {Peer::Answers, "127.0.0.3"}};
  runRows({
      {"the first start", silentThenAnswering, stagger, limit, "try A", "A: i/o timeout",
       kMaxAttemptsInFlight, "try A"},
      {"a later start", silentThenAnswering, stagger, limit, "try A, try B late", "A: i/o timeout",
       kMaxAttemptsInFlight, "try B late"},
      {"the first failure: the next is started, then the deadline has passed",
       {{Peer::Refuses, "127.0.0.2"}, {Peer::Answers, "127.0.0.3"}},
       kLong,
       limit,
       "try A, A failed: connection refused, try B at once",
       "B: i/o timeout",
       kMaxAttemptsInFlight,
       "A failed: connection refused"},
      {"a later failure, the last: every address failed before the deadline",
       {{Peer::Refuses, "127.0.0.2"}, {Peer::Refuses, "127.0.0.3"}},
       kLong,
       limit,
       "try A, A failed: connection refused, try B at once, B failed: connection refused",
       "A: connection refused",
       kMaxAttemptsInFlight,
       "B failed: connection refused"},
      {"the first attempt wins: the stagger's wait cancelled",
       {{Peer::Answers, "127.0.0.2"}, {Peer::Silent, "127.0.0.3"}},
       kLong,
       limit,
       "try A, A won, 0 closed",
       "connected to A",
       kMaxAttemptsInFlight,
       "A won, 0 closed"},
      {"a later attempt wins: the first one's connection cancelled", silentThenAnswering, stagger,
       limit, "try A, try B late, B won, 1 closed", "connected to B", kMaxAttemptsInFlight,
       "B won, 1 closed"},
      {"an attempt waits for a descriptor", threeSilentThenAnswering, stagger, limit,
       "try A, try B late, try C late, C waits: too many open files, A given up", "A: i/o timeout",
       kMaxAttemptsInFlight, "C waits: too many open files", 2},
      {"an attempt closed to make room", threeSilentThenAnswering, stagger, limit,
       "try A, try B late, try C late, A given up", "A: i/o timeout", 2, "A given up"},
  });
}

}  // namespace
}  // namespace http
