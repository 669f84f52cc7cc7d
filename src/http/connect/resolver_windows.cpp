// Names on Windows: the system's resolver, asked asynchronously so that a lookup can be given
// up at the deadline (GetAddrInfoExW with an OVERLAPPED, then GetAddrInfoExCancel).
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>

#include "http/connect/resolver.h"
#include "http/connect/system_message_windows.h"
#include "platform/utf16_windows.h"

// In ws2_32 since Windows 8; the mingw-w64 headers do not declare them.
extern "C" {
__declspec(dllimport) int WSAAPI GetAddrInfoExCancel(LPHANDLE handle);
__declspec(dllimport) int WSAAPI GetAddrInfoExOverlappedResult(LPOVERLAPPED overlapped);
}

namespace http {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

namespace {

// Everything the system's lookup writes to while it runs. When a lookup cannot be cancelled
// in time this is left to it, never freed: the run is about to end with a failure anyway.
struct Pending {
  std::wstring name;
  OVERLAPPED overlapped{};
  ADDRINFOEXW* result = nullptr;
  HANDLE cancel = nullptr;

  ~Pending() {
    if (result) ::FreeAddrInfoExW(result);
    if (overlapped.hEvent) ::CloseHandle(overlapped.hEvent);
  }
};

std::string failureText(int status) {
  if (status == WSAHOST_NOT_FOUND || status == WSANO_DATA) return "no such host";
  return systemMessage(static_cast<unsigned long>(status));
}

std::vector<asio::ip::address> addressesOf(const ADDRINFOEXW* result) {
  std::vector<asio::ip::address> addresses;
  // mingw-w64 declares ai_next as a pointer to a misspelt struct: the next node is an
  // ADDRINFOEXW all the same.
  for (const ADDRINFOEXW* node = result; node;
       node = reinterpret_cast<const ADDRINFOEXW*>(node->ai_next)) {
    if (node->ai_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(node->ai_addr);
      asio::ip::address_v4::bytes_type bytes;
      std::copy_n(reinterpret_cast<const unsigned char*>(&in->sin_addr), 4, bytes.begin());
      addresses.emplace_back(asio::ip::address_v4(bytes));
    } else if (node->ai_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(node->ai_addr);
      asio::ip::address_v6::bytes_type bytes;
      std::copy_n(reinterpret_cast<const unsigned char*>(&in6->sin6_addr), 16, bytes.begin());
      addresses.emplace_back(asio::ip::address_v6(bytes));
    }
  }
  return addresses;
}

DWORD millisecondsUntil(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<DWORD>(std::clamp<long long>(left, 0, 0x7FFFFFFF));
}

}  // namespace

NameLookup lookUpName(std::string_view name, Clock::time_point deadline,
                      const ResolverSettings& /*settings*/) {
  NameLookup lookup;
  const std::string prefix = "lookup " + std::string(name) + ": ";
  auto pending = std::make_unique<Pending>();
  pending->name = platform::widen(name);
  pending->overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!pending->overlapped.hEvent) {
    lookup.cause = prefix + systemMessage(::GetLastError());
    return lookup;
  }
  ADDRINFOEXW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  int status =
      ::GetAddrInfoExW(pending->name.c_str(), nullptr, NS_ALL, nullptr, &hints, &pending->result,
                       nullptr, &pending->overlapped, nullptr, &pending->cancel);
  if (status == WSA_IO_PENDING) {
    if (::WaitForSingleObject(pending->overlapped.hEvent, millisecondsUntil(deadline)) !=
        WAIT_OBJECT_0) {
      lookup.timedOut = true;
      lookup.cause = prefix + "i/o timeout";
      // A cancelled lookup still completes (with WSA_E_CANCELLED); until it has, it owns what
      // it writes to.
      if (::GetAddrInfoExCancel(&pending->cancel) != NO_ERROR ||
          ::WaitForSingleObject(pending->overlapped.hEvent, 1000) != WAIT_OBJECT_0)
        static_cast<void>(pending.release());
      return lookup;
    }
    status = ::GetAddrInfoExOverlappedResult(&pending->overlapped);
  }
  if (status != NO_ERROR) {
    lookup.cause = prefix + failureText(status);
    return lookup;
  }
  lookup.addresses = addressesOf(pending->result);
  if (lookup.addresses.empty()) lookup.cause = prefix + failureText(WSANO_DATA);
  return lookup;
}

}  // namespace http
