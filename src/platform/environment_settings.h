// The environment variables the program reads, each in one row: its name (and the lower-case
// form read when that is unset or empty), what it does as the README's Settings table says it,
// and its paragraph of the manual page. The code that reads a variable takes its name from here;
// the manual-page writer renders the rows, and a test holds the README against them.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace platform {

struct EnvironmentSetting {
  std::string_view name;           // "HTTP_PROXY"
  std::string_view lowerCaseName;  // "http_proxy", read when `name` is unset or empty; or empty
  std::string_view summary;        // Markdown: the effect column of the README's Settings table
  std::string_view manual;         // plain text: the paragraph of the manual page

  /// "HTTP_PROXY, http_proxy": the name, and the lower-case one when there is one.
  std::string title() const;
};

namespace settings {
extern const EnvironmentSetting kRetryMaxTime;   // HOV_RETRY_MAX_TIME
extern const EnvironmentSetting kMaxTime;        // HOV_MAX_TIME
extern const EnvironmentSetting kDebug;          // HOV_DEBUG
extern const EnvironmentSetting kHttpProxy;      // HTTP_PROXY, http_proxy
extern const EnvironmentSetting kHttpsProxy;     // HTTPS_PROXY, https_proxy
extern const EnvironmentSetting kNoProxy;        // NO_PROXY, no_proxy
extern const EnvironmentSetting kRequestMethod;  // REQUEST_METHOD
extern const EnvironmentSetting kSslCertFile;    // SSL_CERT_FILE
extern const EnvironmentSetting kSslCertDir;     // SSL_CERT_DIR
extern const EnvironmentSetting kHostAliases;    // HOSTALIASES
extern const EnvironmentSetting kLocalDomain;    // LOCALDOMAIN
extern const EnvironmentSetting kResOptions;     // RES_OPTIONS
}  // namespace settings

/// Every setting of a registration run, in the order a reader looks for them: the run's own,
/// then those of the HTTP exchanges.
std::span<const EnvironmentSetting* const> registrationSettings();

}  // namespace platform
