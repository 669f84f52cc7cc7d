#include "http/connect/staggered_connect.h"

#include <algorithm>
#include <boost/asio/error.hpp>
#include <boost/asio/steady_timer.hpp>

#include "http/connect/socket_options.h"

namespace http {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

std::vector<tcp::endpoint> interleaveFamilies(const std::vector<tcp::endpoint>& endpoints) {
  if (endpoints.empty()) return {};
  const bool firstIsV6 = endpoints.front().address().is_v6();
  std::vector<tcp::endpoint> leading, other;
  for (const tcp::endpoint& endpoint : endpoints)
    (endpoint.address().is_v6() == firstIsV6 ? leading : other).push_back(endpoint);
  std::vector<tcp::endpoint> order;
  order.reserve(endpoints.size());
  for (std::size_t i = 0; i < leading.size() || i < other.size(); ++i) {
    if (i < leading.size()) order.push_back(leading[i]);
    if (i < other.size()) order.push_back(other[i]);
  }
  return order;
}

namespace {

// No descriptor could be had for a socket: this process has used all it may, or the system all
// it has.
bool outOfDescriptors(const boost::system::error_code& ec) {
  return ec == asio::error::no_descriptors ||
         ec == boost::system::errc::too_many_files_open_in_system;
}

// The attempts of one race. Every handler refers to the race; run() counts them and returns only
// once the last has run, so the race outlives everything it left in the io_context.
class Race {
 public:
  Race(asio::io_context& io, std::vector<tcp::endpoint> order, Clock::duration stagger,
       std::size_t maxInFlight, const ConnectObserver& observer)
      : io_(io),
        order_(std::move(order)),
        stagger_(stagger),
        maxInFlight_(std::max<std::size_t>(maxInFlight, 1)),
        observer_(observer),
        timer_(io) {
    // Sockets never move once an operation is started on them: room for all of them now.
    attempts_.reserve(order_.size());
  }

  StaggeredOutcome run(Clock::time_point deadline);

 private:
  struct Attempt {
    tcp::socket socket;
    bool waiting = false;             // connecting, its handler still to come
    bool givenUp = false;             // closed unanswered to make room for a later one
    boost::system::error_code error;  // its own failure
  };

  void startDue(bool staggerPassed);
  void waitStagger();
  void connected(std::size_t index, const boost::system::error_code& ec);
  void giveUpOldest();
  void endIfAllFailed();
  void closeAllBut(std::optional<std::size_t> winner);
  void drain();
  void tell(ConnectAttemptEvent::Kind kind, std::size_t index,
            const boost::system::error_code& error = {}, std::size_t othersClosed = 0) const;
  StaggeredOutcome outcome();

  asio::io_context& io_;
  const std::vector<tcp::endpoint> order_;
  const Clock::duration stagger_;
  const std::size_t maxInFlight_;
  const ConnectObserver& observer_;
  asio::steady_timer timer_;
  // A wait that expired just as it was replaced still runs its handler as if it had not been
  // replaced: only the handler of the latest wait starts anything.
  unsigned timerGeneration_ = 0;
  bool timerPending_ = false;
  std::vector<Attempt> attempts_;
  std::size_t inFlight_ = 0;        // attempts waiting for their connection
  bool descriptorAwaited_ = false;  // the last attempt has no socket yet: none was free
  std::size_t handlersToRun_ = 0;   // handlers of the race still in the io_context
  Clock::time_point started_;
  std::optional<std::size_t> winner_;
  bool over_ = false;
  bool timedOut_ = false;
};

// Starts the attempt that is due, and the stagger before the one after it. An address whose socket
// cannot be opened fails at once, as a refused one would, and the next is due at once; but when
// only a descriptor is missing while other attempts are open, the address waits for one: after
// the stagger (`staggerPassed`) the oldest attempt is closed to free it, as it is when the most
// attempts are waiting already.
void Race::startDue(bool staggerPassed) {
  while (descriptorAwaited_ || attempts_.size() < order_.size()) {
    if (!descriptorAwaited_) {
      attempts_.push_back(Attempt{tcp::socket(io_), false, false, {}});
      tell(ConnectAttemptEvent::Kind::Started, attempts_.size() - 1);
    }
    const std::size_t index = attempts_.size() - 1;
    Attempt& attempt = attempts_[index];
    if (inFlight_ >= maxInFlight_) giveUpOldest();
    boost::system::error_code ec;
    attempt.socket.open(order_[index].protocol(), ec);
    if (outOfDescriptors(ec) && inFlight_ > 0) {
      if (!descriptorAwaited_) tell(ConnectAttemptEvent::Kind::NoDescriptor, index, ec);
      descriptorAwaited_ = true;
      if (staggerPassed) {
        giveUpOldest();
        continue;
      }
      if (!timerPending_) waitStagger();
      return;
    }
    descriptorAwaited_ = false;
    if (ec) {
      attempt.error = ec;
      tell(ConnectAttemptEvent::Kind::Failed, index, ec);
      continue;
    }
    enableKeepAlive(attempt.socket, kKeepAliveTime);
    attempt.waiting = true;
    ++inFlight_;
    ++handlersToRun_;
    attempt.socket.async_connect(order_[index],
                                 [this, index](const boost::system::error_code& result) {
                                   --handlersToRun_;
                                   connected(index, result);
                                 });
    if (attempts_.size() < order_.size()) waitStagger();
    return;
  }
}

// The next attempt is due a stagger from now (a wait already running is replaced).
void Race::waitStagger() {
  timer_.expires_after(stagger_);
  timerPending_ = true;
  ++handlersToRun_;
  timer_.async_wait([this, generation = ++timerGeneration_](const boost::system::error_code& ec) {
    --handlersToRun_;
    if (generation != timerGeneration_) return;
    timerPending_ = false;
    if (ec || over_) return;
    startDue(true);
    endIfAllFailed();
  });
}

void Race::connected(std::size_t index, const boost::system::error_code& ec) {
  Attempt& attempt = attempts_[index];
  // Closed because another attempt won, the deadline passed or it made room for a later one.
  if (over_ || !attempt.waiting) return;
  attempt.waiting = false;
  --inFlight_;
  if (!ec) {
    winner_ = index;
    over_ = true;
    tell(ConnectAttemptEvent::Kind::Connected, index, {}, inFlight_);
    closeAllBut(index);
    return;
  }
  attempt.error = ec;
  boost::system::error_code ignored;
  attempt.socket.close(ignored);
  tell(ConnectAttemptEvent::Kind::Failed, index, ec);
  startDue(false);
  endIfAllFailed();
}

// Closes the attempt that has waited longest; its handler, when it runs, finds it no longer
// waiting.
void Race::giveUpOldest() {
  for (std::size_t index = 0; index < attempts_.size(); ++index) {
    Attempt& attempt = attempts_[index];
    if (!attempt.waiting) continue;
    attempt.waiting = false;
    attempt.givenUp = true;
    --inFlight_;
    boost::system::error_code ignored;
    attempt.socket.close(ignored);
    tell(ConnectAttemptEvent::Kind::GivenUp, index);
    return;
  }
}

void Race::endIfAllFailed() {
  if (over_ || attempts_.size() < order_.size() || descriptorAwaited_ || inFlight_ > 0) return;
  over_ = true;
  closeAllBut(std::nullopt);
}

void Race::closeAllBut(std::optional<std::size_t> winner) {
  boost::system::error_code ignored;
  timer_.cancel();
  for (std::size_t index = 0; index < attempts_.size(); ++index)
    if (index != winner) attempts_[index].socket.close(ignored);
}

// Runs the handlers the race still has in the io_context: every operation is closed or
// cancelled by now, so each of them is about to run, and none of them starts anything.
void Race::drain() {
  io_.restart();
  while (handlersToRun_ > 0 && io_.run_one() > 0) {
  }
}

void Race::tell(ConnectAttemptEvent::Kind kind, std::size_t index,
                const boost::system::error_code& error, std::size_t othersClosed) const {
  if (!observer_) return;
  observer_(ConnectAttemptEvent{kind, order_[index], index + 1, order_.size(),
                                Clock::now() - started_, error, othersClosed});
}

StaggeredOutcome Race::run(Clock::time_point deadline) {
  started_ = Clock::now();
  if (started_ >= deadline) {
    timedOut_ = true;
    return outcome();
  }
  startDue(false);
  endIfAllFailed();
  io_.restart();
  // Returns early once the race is over and its handlers have run. The deadline may also pass
  // while a handler runs (the observer taking its time), with others still queued.
  io_.run_until(deadline);
  if (!over_) {
    over_ = true;
    timedOut_ = true;
  }
  // Closing the attempts that are left ends their operations, whose handlers must run before
  // the race is gone.
  closeAllBut(winner_);
  drain();
  return outcome();
}

StaggeredOutcome Race::outcome() {
  StaggeredOutcome outcome;
  outcome.failedEndpoint = order_.front();
  if (winner_) {
    outcome.socket = std::move(attempts_[*winner_].socket);
    return outcome;
  }
  if (timedOut_) {
    outcome.timedOut = true;
    // The first address that did not fail of its own; a name whose earlier addresses failed at
    // once timed out on a later one.
    for (std::size_t index = 0; index < attempts_.size(); ++index) {
      if (!attempts_[index].error) {
        outcome.failedEndpoint = order_[index];
        break;
      }
    }
    return outcome;
  }
  // Every address failed or was closed to make room; the first one's own failure, or its
  // time-out.
  outcome.error = attempts_.front().error;
  outcome.timedOut = attempts_.front().givenUp;
  return outcome;
}

}  // namespace

StaggeredOutcome connectStaggered(asio::io_context& io, const std::vector<tcp::endpoint>& endpoints,
                                  Clock::time_point deadline, const ConnectObserver& observer,
                                  Clock::duration stagger, std::size_t maxInFlight) {
  Race race(io, interleaveFamilies(endpoints), stagger, maxInFlight, observer);
  return race.run(deadline);
}

}  // namespace http
