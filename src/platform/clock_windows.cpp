#include <windows.h>

#include <cstdio>

#include "platform/clock.h"

namespace platform {

std::string localTimestamp() {
  SYSTEMTIME local{};
  ::GetLocalTime(&local);
  char text[64];
  std::snprintf(text, sizeof text, "%04u/%02u/%02u %02u:%02u:%02u", local.wYear, local.wMonth,
                local.wDay, local.wHour, local.wMinute, local.wSecond);
  return text;
}

void sleepSeconds(unsigned seconds) { ::Sleep(static_cast<DWORD>(seconds) * 1000); }

}  // namespace platform
