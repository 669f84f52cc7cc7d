// Load shedding: the controller admits at most N registrations in each second since its start
// and tells each host it turns away when to come back.
#pragma once

#include <mutex>
#include <set>
#include <string>

namespace devcontroller {

struct Admission {
  bool admitted = true;
  int retryAfterSeconds = 0;  // when turned away: the wait to announce, at least 1
};

class AdmissionControl {
 public:
  /// Admits at most `perSecond` registrations in each whole second since the start.
  explicit AdmissionControl(int perSecond) : perSecond_(perSecond) {}

  /// Admits the host's registration, or turns it away with the whole seconds until the hosts
  /// already waiting, this one last, would be admitted at the allowed rate. A host counts as
  /// waiting from its first refusal to its admission. Safe to call from several threads.
  Admission decide(const std::string& host, double secondsSinceStart);

 private:
  std::mutex mutex_;
  int perSecond_;
  long second_ = -1;  // the second whose admissions are counted
  int admittedInSecond_ = 0;
  std::set<std::string> waiting_;
};

}  // namespace devcontroller
