#include <winsock2.h>
#include <windows.h>

#include <boost/asio/error.hpp>

#include "http/socket_errors.h"
#include "platform/utf16_windows.h"

namespace http {

namespace {

// The system's message for a Windows or Winsock error code: US English where the system has it,
// otherwise its default language, without the trailing line break; "winapi error #N" when the
// system has no text for the code.
std::string systemMessage(DWORD code) {
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  wchar_t buffer[512];
  const DWORD languages[] = {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 0};
  for (DWORD language : languages) {
    DWORD n = ::FormatMessageW(flags, nullptr, code, language, buffer,
                               static_cast<DWORD>(sizeof buffer / sizeof buffer[0]), nullptr);
    while (n > 0 && (buffer[n - 1] == L'\n' || buffer[n - 1] == L'\r')) --n;
    if (n > 0) return platform::narrow(std::wstring_view(buffer, n));
  }
  return "winapi error #" + std::to_string(code);
}

// Socket failures carry Winsock codes in the system category; anything else (the end of a
// stream, a library's own condition) is described by its own category.
std::string errorText(const boost::system::error_code& ec) {
  if (ec.category() == boost::system::system_category())
    return systemMessage(static_cast<DWORD>(ec.value()));
  return ec.message();
}

}  // namespace

std::string connectFailure(const boost::system::error_code& ec) {
  return "connectex: " + errorText(ec);
}

std::string readFailure(const boost::system::error_code& ec) { return "wsarecv: " + errorText(ec); }

std::string writeFailure(const boost::system::error_code& ec) {
  return "wsasend: " + errorText(ec);
}

std::string lookupFailure(std::string_view host, const boost::system::error_code& ec) {
  std::string text = "lookup ";
  text += host;
  text += ": ";
  if (ec == boost::asio::error::host_not_found || ec == boost::asio::error::no_data)
    text += "no such host";
  else
    text += errorText(ec);
  return text;
}

}  // namespace http
