// The operating system's text for a Windows, Winsock or security error code.
#pragma once

#include <string>

namespace http {

/// US English where the system has the text, otherwise its default language, without the
/// trailing line break; "winapi error #<code>" when the system has no text for the code.
std::string systemMessage(unsigned long code);

}  // namespace http
