/*
 * Checks how the trust locations are chosen, how a trust file is read within its bound and
 * deadline, and how a folder is searched for hash names. The choice of locations runs against a
 * fake environment and sets of path names, so the roots installed on the machine do not matter.
 * The other two tests work on real files in a fresh temporary folder, which they empty and remove
 * at the end. Where cases stand in a table, the case's name is printed with a failed expectation.
 */
#include "http/connect/trust_roots.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "fake_environment.h"

namespace http {
namespace {

TEST(FindTrustLocations, TakesTheSettingsOrTheFirstBundleOfTheSystem) {
  using Names = std::set<std::string>;
  using Variables = std::map<std::string, std::string>;
  const struct {
    const char* name;
    Variables variables;
    // The paths that exist as files in this case; one listed only under `folders` fails the file
    // test, so it cannot become the bundle.
    Names files;
    Names folders;
    std::string bundle;
    // Compared as a list, so the order counts too. "/opt/a::/opt/missing:/opt/b" splits into four
    // parts: the empty one is dropped, the missing one fails the folder test, and "/opt/a" and
    // "/opt/b" remain in that order.
    std::vector<std::string> expectedFolders;
  } cases[] = {
      {"Debian",
       {},
       {"/etc/ssl/certs/ca-certificates.crt"},
       {"/etc/ssl/certs"},
       "/etc/ssl/certs/ca-certificates.crt",
       {"/etc/ssl/certs"}},
      {"Fedora",
       {},
       {"/etc/pki/tls/certs/ca-bundle.crt", "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem"},
       {"/etc/pki/tls/certs"},
       "/etc/pki/tls/certs/ca-bundle.crt",
       {"/etc/pki/tls/certs"}},
      {"Fedora and RHEL 9: the folder extracted from the trust store",
       {},
       {"/etc/pki/tls/certs/ca-bundle.crt"},
       {"/etc/pki/tls/certs", "/etc/pki/ca-trust/extracted/pem/directory-hash"},
       "/etc/pki/tls/certs/ca-bundle.crt",
       {"/etc/pki/tls/certs", "/etc/pki/ca-trust/extracted/pem/directory-hash"}},
      {"RHEL trust store only",
       {},
       {"/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem"},
       {},
       "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",
       {}},
      {"openSUSE",
       {},
       {"/etc/ssl/ca-bundle.pem"},
       {"/etc/ssl/certs"},
       "/etc/ssl/ca-bundle.pem",
       {"/etc/ssl/certs"}},
      {"Alpine", {}, {"/etc/ssl/cert.pem"}, {}, "/etc/ssl/cert.pem", {}},
      {"older RHEL", {}, {"/etc/pki/tls/cacert.pem"}, {}, "/etc/pki/tls/cacert.pem", {}},
      {"the first bundle wins",
       {},
       {"/etc/ssl/cert.pem", "/etc/ssl/ca-bundle.pem"},
       {"/etc/ssl/certs", "/etc/pki/tls/certs"},
       "/etc/ssl/ca-bundle.pem",
       {"/etc/ssl/certs", "/etc/pki/tls/certs"}},
      {"nothing", {}, {}, {}, "", {}},
      {"SSL_CERT_FILE replaces the bundles, not the folders",
       {{"SSL_CERT_FILE", "/opt/roots.pem"}},
       {"/opt/roots.pem", "/etc/ssl/certs/ca-certificates.crt"},
       {"/etc/ssl/certs"},
       "/opt/roots.pem",
       {"/etc/ssl/certs"}},
      {"a missing SSL_CERT_FILE gives no bundle",
       {{"SSL_CERT_FILE", "/opt/missing.pem"}},
       {"/etc/ssl/certs/ca-certificates.crt"},
       {},
       "",
       {}},
      {"SSL_CERT_DIR replaces the folders, not the bundle",
       {{"SSL_CERT_DIR", "/opt/a::/opt/missing:/opt/b"}},
       {"/etc/ssl/cert.pem"},
       {"/opt/a", "/opt/b", "/etc/ssl/certs"},
       "/etc/ssl/cert.pem",
       {"/opt/a", "/opt/b"}},
      {"empty settings count as unset",
       {{"SSL_CERT_FILE", ""}, {"SSL_CERT_DIR", ""}},
       {"/etc/ssl/cert.pem"},
       {"/etc/ssl/certs"},
       "/etc/ssl/cert.pem",
       {"/etc/ssl/certs"}},
      {"a folder is no bundle", {}, {}, {"/etc/ssl/certs/ca-certificates.crt"}, "", {}},
  };
  for (const auto& c : cases) {
    const TrustLocations found = findTrustLocations(
        testsupport::fakeEnvironment(c.variables),
        [&](const std::string& path) { return c.files.count(path) > 0; },
        [&](const std::string& path) { return c.folders.count(path) > 0; });
    EXPECT_EQ(found.bundle, c.bundle) << c.name;
    EXPECT_EQ(found.folders, c.expectedFolders) << c.name;
  }
}

TEST(ReadTrustFile, ReadsRegularFilesWithinBounds) {
  // A writable array, because mkdtemp puts the name it made in place of the X's.
  char pattern[] = "/tmp/hov-trust-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  const std::string file = folder + "/roots.pem", fifo = folder + "/fifo";
  // The unnamed stream closes at the end of the statement, so all ten bytes are in the file before
  // it is read.
  std::ofstream(file) << "0123456789";
  // Nothing ever writes to this FIFO: an open that waited for a writer would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Also serves as a deadline already reached: the reader compares with >= before its first read,
  // and the steady clock never goes back.
  const auto now = std::chrono::steady_clock::now();
  const struct {
    const char* name;
    std::string path;
    // With ten bytes in the file, a bound of 10 asks for 11, gets 10 and then the end, so nothing
    // is cut. A bound of 4 asks for 5, gets 5, and keeps "0123" with `cut` set.
    std::size_t most;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    TrustFile::Outcome outcome;
    std::string text;
    bool cut;
  } cases[] = {
      {"a file", file, 100, now + std::chrono::hours(1), TrustFile::Read, "0123456789", false},
      {"a file of the bound's size", file, 10, std::nullopt, TrustFile::Read, "0123456789", false},
      {"past the bound", file, 4, std::nullopt, TrustFile::Read, "0123", true},
      {"past the deadline", file, 100, now, TrustFile::PastDeadline, "", false},
      {"missing", folder + "/missing", 100, std::nullopt, TrustFile::Missing, "", false},
      {"a folder", folder, 100, std::nullopt, TrustFile::NotRegular, "", false},
      {"a FIFO, never waited on", fifo, 100, std::nullopt, TrustFile::NotRegular, "", false},
      {"a device that never ends", "/dev/zero", 100, std::nullopt, TrustFile::NotRegular, "",
       false},
  };
  for (const auto& c : cases) {
    const TrustFile read = readTrustFile(c.path, c.most, c.deadline);
    EXPECT_EQ(read.outcome, c.outcome) << c.name;
    EXPECT_EQ(read.text, c.text) << c.name;
    EXPECT_EQ(read.cut, c.cut) << c.name;
  }
  // rmdir removes only an empty folder, so the files go first.
  std::remove(file.c_str());
  std::remove(fifo.c_str());
  ::rmdir(folder.c_str());
}

TEST(HoldsHashedCertificates, LooksForHashNames) {
  char pattern[] = "/tmp/hov-trust-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  const auto touch = [&](const std::string& name) {
    std::ofstream(folder + "/" + name) << "x";
    return folder + "/" + name;
  };
  std::vector<std::string> made;
  EXPECT_FALSE(holdsHashedCertificates(folder).found);
  // Near misses, among them letters after the dot, capital digits, seven digits instead of eight,
  // and no sequence number.
  for (const char* name :
       {"ca-bundle.crt", "5ad8a5d6.pem", "5AD8A5D6.0", "5ad8a5d6.r0", "5ad8a5d.0", "5ad8a5d6."})
    made.push_back(touch(name));
  EXPECT_FALSE(holdsHashedCertificates(folder).found);
  EXPECT_FALSE(holdsHashedCertificates(folder).cut);
  // The listing is read as far as its bound: here eight entries, "." and ".." among them.
  EXPECT_TRUE(holdsHashedCertificates(folder, 3).cut);
  // The sequence number may have more than one digit.
  made.push_back(touch("5ad8a5d6.12"));
  EXPECT_TRUE(holdsHashedCertificates(folder).found);
  // A folder that cannot be opened counts as holding nothing.
  EXPECT_FALSE(holdsHashedCertificates(folder + "/missing").found);
  for (const std::string& path : made) std::remove(path.c_str());
  ::rmdir(folder.c_str());
}

}  // namespace
}  // namespace http
