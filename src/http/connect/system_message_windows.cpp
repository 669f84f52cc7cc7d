/*
 * Asks Windows for a code's message in one language after another, falling back to the number
 * itself.
 */
#include <windows.h>

#include "http/connect/system_message_windows.h"
#include "platform/utf16_windows.h"

namespace http {

std::string systemMessage(unsigned long code) {
  // Placeholders such as %1 stay as written, since no arguments are passed to fill them.
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  wchar_t buffer[512];
  const DWORD languages[] = {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 0};
  for (DWORD language : languages) {
    DWORD n = ::FormatMessageW(flags, nullptr, code, language, buffer,
                               static_cast<DWORD>(sizeof buffer / sizeof buffer[0]), nullptr);
    while (n > 0 && (buffer[n - 1] == L'\n' || buffer[n - 1] == L'\r')) --n;
    // Zero means the lookup failed or left only line breaks: the next language gets its turn.
    if (n > 0) return platform::narrow(std::wstring_view(buffer, n));
  }
  return "winapi error #" + std::to_string(code);
}

}  // namespace http
