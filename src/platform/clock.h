// Local time for log lines, and sleeping.
#pragma once

#include <string>

namespace platform {

/// The local date and time as "YYYY/MM/DD HH:MM:SS".
std::string localTimestamp();

void sleepSeconds(unsigned seconds);

}  // namespace platform
