#include "http/connect/staggered_connect.h"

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

// The attempts of one race. Every handler refers to the race, so the race lives until the
// io_context holds nothing of it any more.
class Race {
 public:
  Race(asio::io_context& io, std::vector<tcp::endpoint> order, Clock::duration stagger,
       const ConnectObserver& observer)
      : io_(io), order_(std::move(order)), stagger_(stagger), observer_(observer), timer_(io) {
    // Sockets never move once an operation is started on them: room for all of them now.
    attempts_.reserve(order_.size());
  }

  StaggeredOutcome run(Clock::time_point deadline);

 private:
  struct Attempt {
    tcp::socket socket;
    bool waiting = false;
    boost::system::error_code error;
  };

  void startNext();
  void connected(std::size_t index, const boost::system::error_code& ec);
  void endIfAllFailed();
  void closeAllBut(std::optional<std::size_t> winner);
  void tell(ConnectAttemptEvent::Kind kind, std::size_t index,
            const boost::system::error_code& error = {}, std::size_t othersClosed = 0) const;
  StaggeredOutcome outcome();

  asio::io_context& io_;
  const std::vector<tcp::endpoint> order_;
  const Clock::duration stagger_;
  const ConnectObserver& observer_;
  asio::steady_timer timer_;
  // A wait that expired just as it was replaced still runs its handler as if it had not been
  // replaced: only the handler of the latest wait starts anything.
  unsigned timerGeneration_ = 0;
  std::vector<Attempt> attempts_;
  Clock::time_point started_;
  std::optional<std::size_t> winner_;
  bool over_ = false;
  bool timedOut_ = false;
};

// Starts the next address that can be tried (an address whose socket cannot even be opened
// fails at once, as a refused one would), and the stagger before the one after it.
void Race::startNext() {
  while (attempts_.size() < order_.size()) {
    const std::size_t index = attempts_.size();
    Attempt& attempt = attempts_.emplace_back(Attempt{tcp::socket(io_), false, {}});
    tell(ConnectAttemptEvent::Kind::Started, index);
    attempt.socket.open(order_[index].protocol(), attempt.error);
    if (attempt.error) {
      tell(ConnectAttemptEvent::Kind::Failed, index, attempt.error);
      continue;
    }
    enableKeepAlive(attempt.socket, kKeepAliveTime);
    attempt.waiting = true;
    attempt.socket.async_connect(order_[index], [this, index](const boost::system::error_code& ec) {
      connected(index, ec);
    });
    if (attempts_.size() < order_.size()) {
      timer_.expires_after(stagger_);
      timer_.async_wait(
          [this, generation = ++timerGeneration_](const boost::system::error_code& ec) {
            if (!ec && !over_ && generation == timerGeneration_) startNext();
          });
    }
    return;
  }
}

void Race::connected(std::size_t index, const boost::system::error_code& ec) {
  Attempt& attempt = attempts_[index];
  attempt.waiting = false;
  if (over_) return;  // closed because another attempt won or the deadline passed
  if (!ec) {
    winner_ = index;
    over_ = true;
    std::size_t othersWaiting = 0;
    for (const Attempt& other : attempts_) othersWaiting += other.waiting ? 1 : 0;
    tell(ConnectAttemptEvent::Kind::Connected, index, {}, othersWaiting);
    closeAllBut(index);
    return;
  }
  attempt.error = ec;
  boost::system::error_code ignored;
  attempt.socket.close(ignored);
  tell(ConnectAttemptEvent::Kind::Failed, index, ec);
  startNext();
  endIfAllFailed();
}

void Race::endIfAllFailed() {
  if (attempts_.size() < order_.size()) return;
  for (const Attempt& attempt : attempts_)
    if (attempt.waiting) return;
  over_ = true;
  closeAllBut(std::nullopt);
}

void Race::closeAllBut(std::optional<std::size_t> winner) {
  boost::system::error_code ignored;
  timer_.cancel();
  for (std::size_t index = 0; index < attempts_.size(); ++index)
    if (index != winner) attempts_[index].socket.close(ignored);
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
  startNext();
  endIfAllFailed();
  io_.restart();
  io_.run_until(deadline);
  if (!over_) {
    // The deadline passed with attempts still waiting: closing them ends their operations,
    // whose handlers must run before the race is gone.
    over_ = true;
    timedOut_ = true;
    closeAllBut(std::nullopt);
    io_.restart();
    io_.run();
  }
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
    // The first address that was still waiting; a name whose earlier addresses failed at once
    // timed out on a later one.
    for (std::size_t index = 0; index < attempts_.size(); ++index) {
      if (!attempts_[index].error) {
        outcome.failedEndpoint = order_[index];
        break;
      }
    }
    return outcome;
  }
  outcome.error = attempts_.front().error;
  return outcome;
}

}  // namespace

StaggeredOutcome connectStaggered(asio::io_context& io, const std::vector<tcp::endpoint>& endpoints,
                                  Clock::time_point deadline, const ConnectObserver& observer,
                                  Clock::duration stagger) {
  Race race(io, interleaveFamilies(endpoints), stagger, observer);
  return race.run(deadline);
}

}  // namespace http
