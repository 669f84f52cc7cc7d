#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/console.h"
#include "platform/utf16_windows.h"

namespace platform {

namespace {

// A real console shows UTF-16 through WriteConsoleW whatever its code page; a file or pipe gets
// the program's own bytes, untouched.
bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode);
}

bool writeConsole(HANDLE handle, std::string_view utf8) {
  const std::wstring wide = widen(utf8);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    // Consoles refuse very large single writes; a chunk never ends inside a surrogate pair.
    std::size_t chunk = rest.size() > 8192 ? 8192 : rest.size();
    if (chunk < rest.size() && IS_HIGH_SURROGATE(rest[chunk - 1])) --chunk;
    DWORD written = 0;
    if (!::WriteConsoleW(handle, rest.data(), static_cast<DWORD>(chunk), &written, nullptr) ||
        written == 0)
      return false;
    rest.remove_prefix(written);
  }
  return true;
}

bool writeFile(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool writeAll(DWORD which, std::string_view bytes) {
  if (bytes.empty()) return true;
  HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  return isConsole(handle) ? writeConsole(handle, bytes) : writeFile(handle, bytes);
}

}  // namespace

void prepareConsole() {
  // The C runtime would turn every line feed into CR LF in text mode; the program's output is
  // UTF-8 with single line feeds, on every platform. A stream the process was started without
  // has no descriptor, and is left alone.
  for (FILE* stream : {stdin, stdout, stderr}) {
    const int fd = _fileno(stream);
    if (fd >= 0) _setmode(fd, _O_BINARY);
  }
}

std::vector<std::string> arguments(int, char**) {
  // The narrow argv of the C runtime has passed through the ANSI code page and lost every
  // character outside it; the UTF-16 command line has them all.
  std::vector<std::string> words;
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return words;
  for (int i = 1; i < count; ++i) words.push_back(narrow(wide[i]));
  ::LocalFree(wide);
  return words;
}

bool writeStdout(std::string_view bytes) { return writeAll(STD_OUTPUT_HANDLE, bytes); }
bool writeStderr(std::string_view bytes) { return writeAll(STD_ERROR_HANDLE, bytes); }

}  // namespace platform
