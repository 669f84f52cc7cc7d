#include <gtest/gtest.h>

#include "admission.h"

namespace devcontroller {
namespace {

TEST(AdmissionControl, AdmitsTheRatePerSecondAndAnnouncesTheWaitOfTheQueue) {
  // One controller admitting two registrations a second, fed in this order.
  struct Step {
    const char* host;
    double at;  // seconds since the start
    bool admitted;
    int retryAfter;
  } steps[] = {
      {"a", 0.1, true, 0},    {"b", 0.2, true, 0},
      {"c", 0.3, false, 1},    // second 0 is full; c is the first waiting: second 1
      {"d", 0.4, false, 1},    // two waiting fit into second 1
      {"e", 0.5, false, 2},    // the third waiting host goes to second 2, 1.5 s away
      {"c", 0.6, false, 2},    // a host asking again is not counted twice
      {"c", 1.2, true, 0},     // a new second: c is admitted and no longer waits
      {"f", 1.3, true, 0},     // the first come in a second are admitted, waiting or not
      {"d", 1.4, false, 1},    // d and e wait for second 2
      {"g", 0.9, false, 3},    // reported late: counted in second 1; third waiting, second 3
      {"d", 1.999, false, 2},  // d, e and g wait: second 3, a second and a bit away
      {"d", 5.0, true, 0},    {"e", 5.1, true, 0},
      {"g", 5.2, false, 1},  // an announced wait is never less than a second
  };
  AdmissionControl control(2);
  for (const Step& step : steps) {
    Admission admission = control.decide(step.host, step.at);
    EXPECT_EQ(admission.admitted, step.admitted) << step.host << " at " << step.at;
    EXPECT_EQ(admission.retryAfterSeconds, step.retryAfter) << step.host << " at " << step.at;
  }
}

TEST(AdmissionControl, SpreadsAFleetOverTheSecondsItNeeds) {
  // 500 hosts in the first second, 50 admitted a second: the 450 turned away are told to come
  // back 50 in each of the next nine seconds.
  AdmissionControl control(50);
  int announced[16] = {};
  for (int host = 0; host < 500; ++host) {
    double at = host / 500.0;
    Admission admission = control.decide("web" + std::to_string(host), at);
    if (admission.admitted) continue;
    int second = static_cast<int>(at + admission.retryAfterSeconds);
    ASSERT_LT(second, 16);
    ++announced[second];
  }
  for (int second = 0; second < 16; ++second)
    EXPECT_EQ(announced[second], second >= 1 && second <= 9 ? 50 : 0) << "second " << second;
}

}  // namespace
}  // namespace devcontroller
