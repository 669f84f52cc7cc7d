#include <cstdio>
#include <ctime>
#include <time.h>

#include "platform/clock.h"

namespace platform {

std::string localTimestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

void sleepSeconds(unsigned seconds) {
  struct timespec remaining {
    static_cast<time_t>(seconds), 0
  };
  while (nanosleep(&remaining, &remaining) != 0) {
  }
}

}  // namespace platform
