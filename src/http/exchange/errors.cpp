#include "http/exchange/errors.h"

#include "http/url/url.h"
#include "text/quote.h"

namespace http {

std::string postError(std::string_view url, std::string_view cause) {
  std::string text = "Post ";
  // A URL from a redirect may carry user info: shown as the trace shows it, "***".
  text += text::quote(withoutUserInfo(url));
  text += ": ";
  text += cause;
  return text;
}

}  // namespace http
