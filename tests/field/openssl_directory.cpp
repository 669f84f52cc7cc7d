// Prints the folder whose openssl.cnf the TLS library linked into a static program would read,
// as the library itself reports it ("/usr/lib/ssl"), for the test that puts a hostile file there.
#include <openssl/crypto.h>

#include <cstdio>
#include <string_view>

int main() {
  // The library reports it as: OPENSSLDIR: "/usr/lib/ssl"
  const std::string_view text = OpenSSL_version(OPENSSL_DIR);
  const std::size_t open = text.find('"');
  const std::size_t close = text.rfind('"');
  if (open == std::string_view::npos || close <= open) {
    std::fprintf(stderr, "openssl_directory: unexpected report: %s\n", text.data());
    return 1;
  }
  const std::string_view folder = text.substr(open + 1, close - open - 1);
  std::printf("%.*s\n", static_cast<int>(folder.size()), folder.data());
  return 0;
}
