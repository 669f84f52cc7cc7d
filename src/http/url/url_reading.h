// Reading and resolving URL texts with the URL library, mended where the library misreads a
// host name that begins like an IPv4 address.
#pragma once

#include <boost/url/url.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace http {

/// A URL text as read. A host that the URL library would misread ("192.0.2.10.example") is
/// kept aside, and `url` holds a stand-in name in its place until the URL is resolved or
/// taken whole.
struct ReadUrl {
  boost::urls::url url;
  std::string misreadHost;  ///< empty when the library reads the host itself

  /// The URL with its own host.
  boost::urls::url whole() const;
};

/// The absolute URL ("http://host:port/path?query#fragment") as the URL grammar reads it;
/// nullopt when it is none.
std::optional<ReadUrl> readAbsoluteUrl(std::string_view text);

/// The URL reference (absolute, "//host/path", "/path", "path", "?query", ...) as the URL
/// grammar reads it; nullopt when it is none.
///
/// A host that begins like an IPv4 address and goes on as a name ("192.0.2.10.example") is the
/// name. One that is neither a whole address nor a name whose last label has a letter
/// ("192.0.2.10.", "1.2.3.4.5") is refused: resolvers and URL readers disagree on what it is.
std::optional<ReadUrl> readUrlReference(std::string_view text);

/// The reference resolved against the base, as RFC 3986 resolves references; nullopt when the
/// URL library cannot resolve them.
std::optional<std::string> resolveReference(const ReadUrl& base, const ReadUrl& reference);

}  // namespace http
