/*
 * Counts open connections under one mutex: tryEnter() and enter() take a place, and leave() gives
 * it back.
 */
#include "connection_limit.h"

namespace devcontroller {

bool ConnectionLimit::tryEnter() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (open_ >= most_) return false;
  ++open_;
  return true;
}

void ConnectionLimit::enter() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Checked again on every wakeup, since a tryEnter() may take the freed place first.
  freed_.wait(lock, [this] { return open_ < most_; });
  ++open_;
}

void ConnectionLimit::leave() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (open_ > 0) --open_;
  }
  freed_.notify_one();
}

int ConnectionLimit::open() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

}  // namespace devcontroller
