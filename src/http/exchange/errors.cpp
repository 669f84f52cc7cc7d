#include "http/exchange/errors.h"

#include "http/url/url.h"
#include "text/quote.h"

namespace http {

std::string postError(std::string_view url, std::string_view cause) {
  std::string text = "Post ";
  // A URL from a redirect may carry user info: shown as the trace shows it, "***".
  text += text::quote(withoutUserInfo(url));
  text += ": ";
  // A cause may carry text from outside (a host name decoded from a proxy setting, a reply):
  // nothing of it may act on the terminal or start a line of its own.
  text += text::escapeLineForTerminal(cause);
  return text;
}

}  // namespace http
