#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

TrustFile readTrustFile(const std::string& path, std::size_t most,
                        std::optional<std::chrono::steady_clock::time_point> deadline) {
  TrustFile file;
  // Opened without waiting (a FIFO would wait for a writer) and read only when it is a regular
  // file: a device may never end, a FIFO may never answer.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) {
    file.outcome = errno == ENOENT || errno == ENOTDIR ? TrustFile::Missing : TrustFile::Unreadable;
    return file;
  }
  struct stat info {};
  const bool known = ::fstat(descriptor, &info) == 0;
  if (!known || !S_ISREG(info.st_mode)) {
    file.outcome = known ? TrustFile::NotRegular : TrustFile::Unreadable;
    ::close(descriptor);
    return file;
  }
  // Room for the byte past the bound too: a text grown past its room would take twice as much.
  file.text.reserve(std::min(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)), most) + 1);
  file.outcome = TrustFile::Read;
  char chunk[65536];
  while (true) {
    if (deadline && std::chrono::steady_clock::now() >= *deadline) {
      file.outcome = TrustFile::PastDeadline;
      break;
    }
    // One byte past the bound tells a file that holds more.
    const std::size_t want = std::min(sizeof chunk, most + 1 - file.text.size());
    const ssize_t got = ::read(descriptor, chunk, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) file.outcome = TrustFile::Unreadable;
    if (got <= 0) break;
    file.text.append(chunk, static_cast<std::size_t>(got));
    if (file.text.size() > most) {
      file.text.resize(most);
      file.cut = true;
      break;
    }
  }
  ::close(descriptor);
  if (file.outcome != TrustFile::Read) file.text.clear();
  return file;
}

HashedFolder holdsHashedCertificates(const std::string& folder, std::size_t most) {
  HashedFolder held;
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return held;
  std::size_t listed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (isHashName(entry->d_name)) {
      held.found = true;
      break;
    }
    if (++listed == most) {
      held.cut = true;
      break;
    }
  }
  ::closedir(listing);
  return held;
}

}  // namespace http
