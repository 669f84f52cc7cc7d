#include <windows.h>
#include <tlhelp32.h>

#include <optional>

#include "platform/launch_check.h"
#include "platform/utf16_windows.h"

namespace platform {

namespace {

// The first entry of a fresh process snapshot that satisfies `wanted`, or none when no snapshot
// can be taken or no entry matches. The snapshot is closed before returning.
template <typename Predicate>
std::optional<PROCESSENTRY32W> findProcess(Predicate wanted) {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<PROCESSENTRY32W> found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
       more = ::Process32NextW(snapshot, &entry)) {
    if (wanted(entry)) {
      found = entry;
      break;
    }
  }
  ::CloseHandle(snapshot);
  return found;
}

}  // namespace

bool startedFromExplorer() {
  const DWORD self = ::GetCurrentProcessId();
  auto own = findProcess([&](const PROCESSENTRY32W& e) { return e.th32ProcessID == self; });
  if (!own) return false;
  const DWORD parentId = own->th32ParentProcessID;
  auto parent = findProcess([&](const PROCESSENTRY32W& e) { return e.th32ProcessID == parentId; });
  if (!parent) return false;
  // Compared as UTF-8 bytes, whatever the ANSI code page, and case-sensitively: the shell's
  // own image is named exactly so.
  return narrow(parent->szExeFile) == "explorer.exe";
}

}  // namespace platform
