// Damaged and hostile bundles held against the TLS library's own loading: where the library
// loads the whole file, the lookup finds the same; where it gives up on the whole file, the
// lookup finds what it loads from the bundle less its damage, never more. No pass phrase is
// ever asked for, and the bounds of what is read hold.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "bundle_test_kit.h"

namespace http {
namespace {

using namespace testkit;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
const std::string kSkipped = "trusted roots: skipped a damaged certificate at line ";

// The encoding of a name of one common name, its value a UTF8String written in two pieces
// (BER's constructed form), which the library reads as the same text written whole.
std::string commonNameInPieces(const std::string& value) {
  const std::string first = value.substr(0, value.size() / 2), rest = value.substr(first.size());
  const auto element = [](unsigned char tag, const std::string& content) {
    return std::string(1, static_cast<char>(tag)) + static_cast<char>(content.size()) + content;
  };
  const std::string pieces = element(0x2c, element(0x0c, first) + element(0x0c, rest));
  const std::string attribute = element(0x30, std::string("\x06\x03\x55\x04\x03", 5) + pieces);
  return element(0x30, element(0x31, attribute));
}

std::size_t linesOf(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The PEM text less its END line: a certificate cut short.
std::string withoutEnd(const std::string& pem) { return pem.substr(0, pem.rfind("-----END ")); }

TEST(LookUpBundles, ReadsDamagedBundlesAsSoundlyAsTheLibrary) {
  const Made root = issue(name("Hov Root", V_ASN1_UTF8STRING, "Example Org"));
  const Made leafOfRoot = issue(name("leaf r"), &root);
  const Made other = issue(name("Other Root"));
  const Made leafOfOther = issue(name("leaf o"), &other);
  const Made twinA = issue(name("Twin Root")), twinB = issue(name("Twin Root"));
  const Made leafOfA = issue(name("leaf a"), &twinA), leafOfB = issue(name("leaf b"), &twinB);
  const Made locked = issue(name("Locked Root"));
  const Made leafOfLocked = issue(name("leaf l"), &locked);
  // A root whose subject is written in pieces, named whole by its leaf; and the other way round.
  const Made inPieces = issue(nameFromEncoding(commonNameInPieces("Pieces Root")));
  const Made leafOfInPieces = issue(name("leaf p"), &inPieces, name("pieces ROOT").get());
  const Made whole = issue(name("Whole Root"));
  const Name wholeInPieces = nameFromEncoding(commonNameInPieces("Whole Root"));
  const Made leafNamingInPieces = issue(name("leaf w"), &whole, wholeInPieces.get());

  const std::string rootPem = root.pem(), otherPem = other.pem(), both = rootPem + otherPem;
  const std::string afterRoot = std::to_string(linesOf(rootPem) + 1) + " of bundle.pem";
  const std::string bom(kByteOrderMark);
  const std::vector<Case> cases = {
      {"an encrypted certificate is damaged: no pass phrase is asked for",
       locked.encryptedPem("secret") + rootPem,
       rootPem,
       {{&leafOfLocked, {}, false}, {&leafOfRoot, {}}},
       {X509_get_subject_name(locked.x509.get())},
       {kSkipped + "1 of bundle.pem"}},
      // The library's loader tries the empty pass phrase; no pass phrase is tried here.
      {"not even the empty pass phrase",
       locked.encryptedPem("") + rootPem,
       rootPem,
       {{&leafOfLocked, {}, false}, {&leafOfRoot, {}}},
       {X509_get_subject_name(locked.x509.get())},
       {kSkipped + "1 of bundle.pem"}},
      {"a byte-order mark before the first line",
       bom + both,
       bom + both,
       {{&leafOfOther, {}}},
       {},
       {}},
      {"a byte-order mark after an END line (files put together)",
       rootPem + bom + otherPem,
       rootPem + bom + otherPem,
       {{&leafOfOther, {}}},
       {},
       {}},
      {"a byte-order mark elsewhere is text, as the library reads it",
       rootPem + "# comment\n" + bom + otherPem,
       rootPem + "# comment\n" + bom + otherPem,
       {{&leafOfRoot, {}}, {&leafOfOther, {}, false}},
       {},
       {}},
      {"a certificate cut short hides nothing after it",
       "-----BEGIN CERTIFICATE-----\nMIIB\n" + both,
       both,
       {{&leafOfRoot, {}}, {&leafOfOther, {}}},
       {},
       {kSkipped + "1 of bundle.pem"}},
      {"nor does a block of another kind",
       "-----BEGIN PRIVATE KEY-----\nMIIB\n" + both,
       both,
       {{&leafOfRoot, {}}, {&leafOfOther, {}}},
       {},
       {}},
      {"a whole body without its END line",
       withoutEnd(locked.pem()) + both,
       both,
       {{&leafOfLocked, {}, false}, {&leafOfOther, {}}},
       {X509_get_subject_name(locked.x509.get())},
       {kSkipped + "1 of bundle.pem"}},
      {"an END line of another name",
       withoutEnd(locked.pem()) + "-----END X509 CERTIFICATE-----\n" + both,
       both,
       {{&leafOfLocked, {}, false}, {&leafOfOther, {}}},
       {X509_get_subject_name(locked.x509.get())},
       {kSkipped + "1 of bundle.pem"}},
      {"a line that starts with a NUL byte ends the text, as for the library",
       rootPem + std::string("\0\n", 2) + otherPem,
       rootPem + std::string("\0\n", 2) + otherPem,
       {{&leafOfRoot, {}}, {&leafOfOther, {}, false}},
       {},
       {}},
      {"a line read in pieces of 254 bytes: a BEGIN line after 254 bytes",
       std::string(254, '#') + both,
       std::string(254, '#') + both,
       {{&leafOfRoot, {}}},
       {},
       {}},
      {"a subject written in pieces",
       inPieces.pem() + rootPem,
       inPieces.pem() + rootPem,
       {{&leafOfInPieces, {}}, {&leafOfRoot, {}}},
       {},
       {}},
      {"an issuer written in pieces",
       whole.pem(),
       whole.pem(),
       {{&leafNamingInPieces, {}}},
       {},
       {}},
      {"past the bound of certificates, the first ones",
       both,
       rootPem,
       {{&leafOfRoot, {}}, {&leafOfOther, {}, false}},
       {X509_get_subject_name(other.x509.get())},
       {"trusted roots: reached the limit of 1 certificates, in bundle.pem"},
       TrustLimits{.certificates = 1}},
      {"past the bound of certificates of one subject, the first ones",
       twinA.pem() + twinB.pem(),
       twinA.pem(),
       {{&leafOfA, {}}, {&leafOfB, {}, false}},
       {},
       {"trusted roots: reached the limit of 1 certificates of one subject, in bundle.pem"},
       TrustLimits{.ofOneSubject = 1}},
      {"past the bound of bytes, the certificates within it",
       both,
       rootPem,
       {{&leafOfRoot, {}}, {&leafOfOther, {}, false}},
       {X509_get_subject_name(other.x509.get())},
       {"trusted roots: reached the limit of " + std::to_string(rootPem.size() + 40) +
            " bytes read, in bundle.pem",
        kSkipped + afterRoot},
       TrustLimits{.bytes = rootPem.size() + 40},
       true},
  };
  for (const Case& c : cases) holdAgainstTheLibrary(c);
}

std::string hashName(const Made& made) {
  char name[16];
  std::snprintf(
      name, sizeof name, "%08lx",
      X509_NAME_hash_ex(X509_get_subject_name(made.x509.get()), nullptr, nullptr, nullptr));
  return name;
}

// A folder of its own, removed at the end.
class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/hov-hashed-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << text;
    return path_ + "/" + name;
  }

 private:
  std::string path_;
};

struct Looked {
  Store store{X509_STORE_new()};
  std::vector<std::string> notes;
};

// A store whose roots are the folder's, found as lookups need them.
std::unique_ptr<Looked> lookUpFolder(const std::string& folder, const TrustLimits& limits = {}) {
  auto looked = std::make_unique<Looked>();
  lookUpBundles(
      looked->store.get(), {"", {}, {folder}},
      [notes = &looked->notes](std::string_view what, std::string_view path) {
        notes->push_back(std::string(what) + std::string(path));
      },
      limits);
  return looked;
}

bool verifies(X509_STORE* store, const Made& leaf) {
  X509_STORE_CTX* context = X509_STORE_CTX_new();
  X509_STORE_CTX_init(context, store, leaf.x509.get(), nullptr);
  const bool verified = X509_verify_cert(context) == 1;
  X509_STORE_CTX_free(context);
  return verified;
}

TEST(LookUpBundles, ReadsTheFoldersAsTheLibraryDoesWithinBounds) {
  const Made root = issue(name("Hashed Root")), twin = issue(name("Hashed Root"));
  const Made leafOfRoot = issue(name("leaf r"), &root), leafOfTwin = issue(name("leaf t"), &twin);
  const Made stranger = issue(name("Stranger Root"));
  const Made leafOfStranger = issue(name("leaf s"), &stranger);
  const std::string hash = hashName(root);
  ASSERT_EQ(hash, hashName(twin));

  {
    SCOPED_TRACE("a well-formed folder: what the library's folder lookup finds");
    Folder folder;
    folder.write(hash + ".0", root.pem());
    folder.write(hash + ".1", twin.pem());
    folder.write(hashName(stranger) + ".1", stranger.pem());  // not in the sequence
    const auto looked = lookUpFolder(folder.path());
    Store loaded(X509_STORE_new());
    ASSERT_EQ(X509_STORE_load_path(loaded.get(), folder.path().c_str()), 1);
    for (const Made* leaf : {&leafOfRoot, &leafOfTwin, &leafOfStranger})
      EXPECT_EQ(verifies(looked->store.get(), *leaf), verifies(loaded.get(), *leaf));
    EXPECT_TRUE(verifies(looked->store.get(), leafOfTwin));
    EXPECT_FALSE(verifies(looked->store.get(), leafOfStranger));
    EXPECT_EQ(heldCertificates(looked->store.get()), heldCertificates(loaded.get()));
    EXPECT_TRUE(looked->notes.empty());
  }
  const struct {
    const char* name;
    std::function<void(const Folder&)> make;
    TrustLimits limits;
    bool verified;
    std::vector<std::string> notes;  // the folder's path as "FOLDER"
  } cases[] = {
      {"an encrypted file is damaged, and the next one is read",
       [&](const Folder& f) {
         f.write(hash + ".0", twin.encryptedPem("secret"));
         f.write(hash + ".1", root.pem());
       },
       {},
       true,
       {kSkipped + "1 of FOLDER/" + hash + ".0"}},
      {"a FIFO is not read (nor waited on)",
       [&](const Folder& f) { ::mkfifo((f.path() + "/" + hash + ".0").c_str(), 0600); },
       {},
       false,
       {"trusted roots: not read, not a regular file: FOLDER/" + hash + ".0"}},
      {"a file past the bound of bytes",
       [&](const Folder& f) { f.write(hash + ".0", root.pem() + twin.pem()); },
       TrustLimits{.bytes = root.pem().size()},
       true,
       {"trusted roots: reached the limit of " + std::to_string(root.pem().size()) +
        " bytes read, in FOLDER/" + hash + ".0"}},
      {"past the bound of files",
       [&](const Folder& f) {
         f.write(hash + ".0", twin.pem());
         f.write(hash + ".1", root.pem());
       },
       TrustLimits{.folderFiles = 1},
       false,
       {"trusted roots: reached the limit of 1 files read from the folders, in FOLDER"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    c.make(folder);
    const auto looked = lookUpFolder(folder.path(), c.limits);
    EXPECT_EQ(verifies(looked->store.get(), leafOfRoot), c.verified);
    std::vector<std::string> notes;
    for (std::string note : looked->notes) {
      if (const std::size_t at = note.find(folder.path()); at != std::string::npos)
        note.replace(at, folder.path().size(), "FOLDER");
      notes.push_back(note);
    }
    EXPECT_EQ(notes, c.notes);
  }
}

// With the pass phrase waiting on standard input and no terminal to ask on, a read that asked
// for it would decrypt the roots and trust them.
TEST(LookUpBundlesDeathTest, NeverAsksForAPassPhrase) {
  const Made locked = issue(name("Locked Root"));
  const Made leaf = issue(name("leaf"), &locked);
  Folder folder;
  folder.write(hashName(locked) + ".0", locked.encryptedPem("secret"));
  const std::string bundle = locked.encryptedPem("secret");
  const auto lookUpWithThePhraseWaiting = [&] {
    ::setsid();  // no controlling terminal
    int phrase[2];
    if (::pipe(phrase) != 0 || ::write(phrase[1], "secret\nsecret\n", 14) != 14) std::_Exit(3);
    ::close(phrase[1]);
    ::dup2(phrase[0], STDIN_FILENO);
    Store fromBundle(X509_STORE_new()), fromFolder(X509_STORE_new());
    lookUpBundles(fromBundle.get(), {"", {{bundle, "bundle.pem"}}, {}}, {});
    lookUpBundles(fromFolder.get(), {"", {}, {folder.path()}}, {});
    const bool trusted = verifies(fromBundle.get(), leaf) || verifies(fromFolder.get(), leaf);
    std::_Exit(trusted ? 1 : 0);
  };
  EXPECT_EXIT(lookUpWithThePhraseWaiting(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace http
