#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "http/connect/trust_roots.h"
#include "platform/environment_settings.h"

namespace http {

namespace {

// The bundles of the distribution families, in the order they are tried: Debian, Ubuntu,
// Arch and Alpine; Fedora, RHEL and CentOS; the trust store those extract it from; openSUSE;
// Alpine without its compatibility link, and LibreSSL systems; older RHEL.
constexpr const char* kBundles[] = {
    "/etc/ssl/certs/ca-certificates.crt",
    "/etc/pki/tls/certs/ca-bundle.crt",
    "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",
    "/etc/ssl/ca-bundle.pem",
    "/etc/ssl/cert.pem",
    "/etc/pki/tls/cacert.pem",
};

// The hashed folders: Debian's and its kin's, older Fedora's and RHEL's, and the one that
// Fedora and RHEL 9 extract from their trust store.
constexpr const char* kFolders[] = {"/etc/ssl/certs", "/etc/pki/tls/certs",
                                    "/etc/pki/ca-trust/extracted/pem/directory-hash"};

std::optional<std::string> setting(const platform::Environment& environment,
                                   const platform::EnvironmentSetting& variable) {
  std::optional<std::string> value = environment(std::string(variable.name));
  if (value && value->empty()) return std::nullopt;
  return value;
}

bool hasMode(const std::string& path, mode_t kind) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

// "5ad8a5d6.0": eight hexadecimal digits, a dot and a sequence number.
bool isHashName(std::string_view name) {
  if (name.size() < 10 || name[8] != '.') return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    if (i < 8 ? !hex : i > 8 && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string_view> systemBundles() { return {std::begin(kBundles), std::end(kBundles)}; }

std::vector<std::string_view> systemFolders() { return {std::begin(kFolders), std::end(kFolders)}; }

TrustLocations findTrustLocations(const platform::Environment& environment, const PathTest& isFile,
                                  const PathTest& isFolder) {
  TrustLocations locations;
  if (const std::optional<std::string> file =
          setting(environment, platform::settings::kSslCertFile)) {
    if (isFile(*file)) locations.bundle = *file;
  } else {
    for (const char* bundle : kBundles) {
      if (isFile(bundle)) {
        locations.bundle = bundle;
        break;
      }
    }
  }
  std::vector<std::string> folders;
  if (const std::optional<std::string> dir =
          setting(environment, platform::settings::kSslCertDir)) {
    std::string_view rest = *dir;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      folders.emplace_back(rest.substr(0, colon));
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  } else {
    folders.assign(std::begin(kFolders), std::end(kFolders));
  }
  for (std::string& folder : folders)
    if (!folder.empty() && isFolder(folder)) locations.folders.push_back(std::move(folder));
  return locations;
}

TrustLocations findTrustLocations(const platform::Environment& environment) {
  return findTrustLocations(
      environment, [](const std::string& path) { return hasMode(path, S_IFREG); },
      [](const std::string& path) { return hasMode(path, S_IFDIR); });
}

std::optional<std::string> readBundle(const std::string& path) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  std::string text;
  struct stat info {};
  if (::fstat(file, &info) == 0 && info.st_size > 0)
    text.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[65536];
  ssize_t got = 0;
  while ((got = ::read(file, chunk, sizeof chunk)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(file);
  if (got < 0) return std::nullopt;
  return text;
}

bool holdsHashedCertificates(const std::string& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(listing)) {
    if (isHashName(entry->d_name)) {
      found = true;
      break;
    }
  }
  ::closedir(listing);
  return found;
}

}  // namespace http
