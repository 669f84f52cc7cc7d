// The cap on the connections the development controller serves at once: one thread each, so
// that a flood of connections cannot exhaust threads, memory or descriptors. Connections past
// the cap wait in the listening socket's backlog until one of those served ends.
#pragma once

#include <condition_variable>
#include <mutex>

namespace devcontroller {

class ConnectionLimit {
 public:
  /// At most `most` connections open at once (at least 1).
  explicit ConnectionLimit(int most) : most_(most < 1 ? 1 : most) {}

  /// Counts one more open connection, when fewer than the most are open; false, counting
  /// nothing, when the cap is reached.
  bool tryEnter();
  /// Waits until fewer than the most connections are open, then counts one more.
  void enter();
  /// Counts one connection fewer and wakes a waiting enter().
  void leave();
  /// The connections counted now.
  int open() const;
  int most() const { return most_; }

 private:
  const int most_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  int open_ = 0;
};

}  // namespace devcontroller
