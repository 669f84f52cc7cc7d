// Writes test certificates as files, for the tests driven by shell scripts:
//   make_test_certificate DIR authority NAME | server NAME ISSUER ALTNAMES ...
// "authority trusted" makes a root; "server good trusted IP:127.0.0.1" a server certificate that
// the root "trusted" (made earlier in the same call) issued. Each certificate NAME gives
// DIR/NAME.pem, its key DIR/NAME.key, and DIR/NAME.hash: the name under which a folder of trusted
// roots holds it.
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "test_certificate.h"

using testsupport::TestCertificate;

namespace {

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  return static_cast<bool>(file);
}

int usage() {
  std::cerr
      << "usage: make_test_certificate DIR (authority NAME | server NAME ISSUER ALTNAMES)...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string directory = argv[1];
  std::map<std::string, TestCertificate> made;
  for (int i = 2; i < argc;) {
    const std::string kind = argv[i];
    std::string name;
    if (kind == "authority" && i + 1 < argc) {
      name = argv[i + 1];
      made.emplace(name, TestCertificate::authority("hov test CA " + name));
      i += 2;
    } else if (kind == "server" && i + 3 < argc) {
      name = argv[i + 1];
      const auto issuer = made.find(argv[i + 2]);
      if (issuer == made.end()) {
        std::cerr << "make_test_certificate: no authority " << argv[i + 2] << " made before\n";
        return 2;
      }
      made.emplace(name,
                   TestCertificate::issuedBy(issuer->second, argv[i + 3], "hov test " + name));
      i += 4;
    } else {
      return usage();
    }
    const TestCertificate& certificate = made.at(name);
    const std::string base = directory + "/" + name;
    if (!writeFile(base + ".pem", certificate.pem()) ||
        !writeFile(base + ".key", certificate.keyPem()) ||
        !writeFile(base + ".hash", certificate.hashName())) {
      std::cerr << "make_test_certificate: cannot write " << base << ".*\n";
      return 1;
    }
  }
  return 0;
}
