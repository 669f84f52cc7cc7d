#include "http/errors.h"

#include "text/quote.h"

namespace http {

std::string postError(std::string_view url, std::string_view cause) {
  std::string text = "Post ";
  text += text::quote(url);
  text += ": ";
  text += cause;
  return text;
}

}  // namespace http
