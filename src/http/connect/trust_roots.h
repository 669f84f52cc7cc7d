// Where the trusted root certificates of a Linux system are. The program is linked statically,
// so the TLS library's own default (a folder of the build machine's distribution) says nothing
// about the system it runs on; every major family keeps its roots somewhere else.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

namespace http {

struct TrustLocations {
  std::string bundle;                ///< a file of PEM certificates; empty: none
  std::vector<std::string> folders;  ///< folders of certificates under their hash names
};

/// The well-known bundles of the distribution families, in the order they are tried.
std::vector<std::string_view> systemBundles();
/// The well-known folders of hashed certificates, in the order they are read.
std::vector<std::string_view> systemFolders();

/// Tells whether a path names an existing file (or folder) of that kind.
using PathTest = std::function<bool(const std::string& path)>;

/// The trust locations of the system. The bundle is SSL_CERT_FILE when that is set (and not
/// empty), else the first existing well-known bundle of the major distributions
/// (/etc/ssl/certs/ca-certificates.crt, /etc/pki/tls/certs/ca-bundle.crt, ...). The folders are
/// those of SSL_CERT_DIR (separated by ":") when that is set, else /etc/ssl/certs,
/// /etc/pki/tls/certs and /etc/pki/ca-trust/extracted/pem/directory-hash; only existing ones
/// count. Bundle and folders are used together, the bundle first.
TrustLocations findTrustLocations(const platform::Environment& environment, const PathTest& isFile,
                                  const PathTest& isFolder);

/// The same, tested against the file system.
TrustLocations findTrustLocations(const platform::Environment& environment);

/// A file of trusted roots, as read within bounds.
struct TrustFile {
  enum Outcome {
    Read,          ///< the file was read, up to the bound
    Missing,       ///< there is no such file
    NotRegular,    ///< a folder, a device, a FIFO, a socket: not read
    Unreadable,    ///< it could not be opened or read
    PastDeadline,  ///< the deadline passed while it was read
  } outcome = Unreadable;
  std::string text;  ///< what was read: at most the bound
  bool cut = false;  ///< the file holds more than the bound
};

/// Reads a regular file (after symbolic links), at most `most` bytes of it, before `deadline`.
/// Never waits on a FIFO or a device: only a regular file is read.
TrustFile readTrustFile(const std::string& path, std::size_t most,
                        std::optional<std::chrono::steady_clock::time_point> deadline);

/// Whether a folder holds a certificate under a hash name ("5ad8a5d6.0"), as the TLS library
/// looks them up; `cut` when it was not found among the first `most` entries listed, which is
/// as far as the listing is read.
struct HashedFolder {
  bool found = false;
  bool cut = false;
};
constexpr std::size_t kListedEntries = 65536;
HashedFolder holdsHashedCertificates(const std::string& folder, std::size_t most = kListedEntries);

}  // namespace http
