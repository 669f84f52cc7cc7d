#include <windows.h>

#include <cstdlib>

#include "platform/environment.h"
#include "platform/utf16_windows.h"

namespace platform {

std::optional<std::string> environmentVariable(const char* name) {
  // The wide environment holds the values as the user set them; the narrow one would pass
  // them through the ANSI code page.
  const wchar_t* value = ::_wgetenv(widen(name).c_str());
  if (value == nullptr) return std::nullopt;
  return narrow(value);
}

bool appendToFile(const std::string& path, std::string_view bytes) {
  HANDLE file =
      ::CreateFileW(widen(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  while (!bytes.empty()) {
    DWORD written = 0;
    DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
      ok = false;
      break;
    }
    bytes.remove_prefix(written);
  }
  if (!::CloseHandle(file)) ok = false;
  return ok;
}

}  // namespace platform
