#include "admission.h"

#include <algorithm>
#include <cmath>

namespace devcontroller {

Admission AdmissionControl::decide(const std::string& host, double secondsSinceStart) {
  std::lock_guard lock(mutex_);
  // Threads may report times slightly out of order: a late report counts in the current second.
  long second = std::max(second_, static_cast<long>(std::floor(secondsSinceStart)));
  if (second != second_) {
    second_ = second;
    admittedInSecond_ = 0;
  }
  if (admittedInSecond_ < perSecond_) {
    ++admittedInSecond_;
    waiting_.erase(host);
    return Admission{};
  }
  waiting_.insert(host);
  // This second is full: the waiting hosts fill the next seconds, perSecond_ in each, and this
  // host comes last. Announce the start of the second it would be admitted in.
  long waitingSeconds = (static_cast<long>(waiting_.size()) + perSecond_ - 1) / perSecond_;
  double wait = static_cast<double>(second + waitingSeconds) - secondsSinceStart;
  return Admission{false, std::max(1, static_cast<int>(std::ceil(wait)))};
}

}  // namespace devcontroller
