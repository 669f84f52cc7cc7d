// The bundle lookup held against the TLS library's own loading of the same bundle: the same
// chains verify (or fail alike), every subject finds the same certificates, and the store ends
// with the same ones.
#include "http/connect/bundle_lookup.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "skip.h"

namespace http {
namespace {

template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using Store = std::unique_ptr<X509_STORE, Freer<X509_STORE, X509_STORE_free>>;
using Name = std::unique_ptr<X509_NAME, Freer<X509_NAME, X509_NAME_free>>;

// A certificate made for a case, with a subject chosen to the byte.
struct Made {
  std::unique_ptr<X509, Freer<X509, X509_free>> x509;
  std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>> key;

  /// As "CERTIFICATE", or with its trust settings as "TRUSTED CERTIFICATE".
  std::string pem(bool withTrustSettings = false) const {
    BIO* memory = BIO_new(BIO_s_mem());
    if (withTrustSettings) PEM_write_bio_X509_AUX(memory, x509.get());
    else PEM_write_bio_X509(memory, x509.get());
    char* data = nullptr;
    const long size = BIO_get_mem_data(memory, &data);
    std::string text(data, static_cast<std::size_t>(size));
    BIO_free(memory);
    return text;
  }
};

// "CN" and "O" of a name, each of the type given.
Name name(const std::string& common, int type = V_ASN1_UTF8STRING, const std::string& org = "") {
  Name made(X509_NAME_new());
  const auto add = [&](const char* field, const std::string& value) {
    X509_NAME_add_entry_by_txt(made.get(), field, type,
                               reinterpret_cast<const unsigned char*>(value.data()),
                               static_cast<int>(value.size()), -1, 0);
  };
  add("CN", common);
  if (!org.empty()) add("O", org);
  return made;
}

// A CA certificate for `subject`, issued by `issuer` (itself when none) under `issuerName` (the
// issuer's subject when none): key identifiers tell apart issuers of one name.
Made issue(const Name& subject, const Made* issuer = nullptr,
           const X509_NAME* issuerName = nullptr) {
  Made made{decltype(Made::x509)(X509_new()), decltype(Made::key)(EVP_EC_gen("P-256"))};
  X509* certificate = made.x509.get();
  X509_set_version(certificate, 2);
  unsigned char serial[8];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7f;
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate));
  BN_free(number);
  X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
  X509_set_pubkey(certificate, made.key.get());
  X509_set_subject_name(certificate, subject.get());
  X509* signer = issuer != nullptr ? issuer->x509.get() : certificate;
  X509_set_issuer_name(certificate,
                       issuerName != nullptr ? issuerName : X509_get_subject_name(signer));
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, signer, certificate, nullptr, nullptr, 0);
  for (const auto& [nid, value] : {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                                   {NID_subject_key_identifier, "hash"},
                                   {NID_authority_key_identifier, "keyid:always"}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
  }
  X509_sign(certificate, issuer != nullptr ? issuer->key.get() : made.key.get(), EVP_sha256());
  return made;
}

// A block damaged after its subject: a character of its signature made one base64 never has.
std::string damaged(std::string pem) {
  pem[pem.size() - 40] = '!';
  return pem;
}

std::string temporaryFile(const std::string& text) {
  char path[] = "/tmp/hov-bundle-XXXXXX";
  const int file = ::mkstemp(path);
  ::close(file);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The certificates a store holds, each by its encoding, in order.
std::vector<std::string> heldCertificates(X509_STORE* store) {
  std::vector<std::string> held;
  STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
  for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
    X509* certificate = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i));
    if (certificate == nullptr) continue;
    unsigned char* bytes = nullptr;
    const int size = i2d_X509(certificate, &bytes);
    held.emplace_back(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    OPENSSL_free(bytes);
  }
  std::sort(held.begin(), held.end());
  return held;
}

// What verifying `target` with `chain` (untrusted) against the store comes to: the error, and
// the subjects of the chain built.
std::string verify(X509_STORE* store, X509* target, const std::vector<const Made*>& chain) {
  STACK_OF(X509)* untrusted = sk_X509_new_null();
  for (const Made* made : chain) sk_X509_push(untrusted, made->x509.get());
  X509_STORE_CTX* context = X509_STORE_CTX_new();
  X509_STORE_CTX_init(context, store, target, untrusted);
  const int verified = X509_verify_cert(context);
  std::string outcome = verified == 1 ? "verified" : "refused";
  outcome += std::string(": ") + X509_verify_cert_error_string(X509_STORE_CTX_get_error(context));
  STACK_OF(X509)* built = X509_STORE_CTX_get0_chain(context);
  for (int i = 0; built != nullptr && i < sk_X509_num(built); ++i) {
    char line[256];
    X509_NAME_oneline(X509_get_subject_name(sk_X509_value(built, i)), line, sizeof line);
    outcome += std::string(" <- ") + line;
  }
  X509_STORE_CTX_free(context);
  sk_X509_free(untrusted);
  return outcome;
}

// How many certificates the store offers for a subject.
int offered(X509_STORE* store, const X509_NAME* subject) {
  X509_STORE_CTX* context = X509_STORE_CTX_new();
  X509_STORE_CTX_init(context, store, nullptr, nullptr);
  STACK_OF(X509)* found = X509_STORE_CTX_get1_certs(context, const_cast<X509_NAME*>(subject));
  const int count = found != nullptr ? sk_X509_num(found) : 0;
  sk_X509_pop_free(found, X509_free);
  X509_STORE_CTX_free(context);
  return count;
}

struct Probe {
  const Made* target;
  std::vector<const Made*> chain;
  bool verified = true;
};

struct Case {
  std::string name;
  std::string bundle;
  std::string reference;  ///< what the library loads to compare: the bundle less its damage
  std::vector<Probe> probes;
  std::vector<const X509_NAME*> subjects;  ///< asked for besides the reference's own
  std::vector<std::string> notes;
};

void holdAgainstTheLibrary(const Case& c) {
  SCOPED_TRACE(c.name);
  const std::string path = temporaryFile(c.reference);
  Store loaded(X509_STORE_new()), lookedUp(X509_STORE_new());
  const bool loadedAny = X509_STORE_load_file(loaded.get(), path.c_str()) == 1;
  std::remove(path.c_str());
  std::vector<std::string> notes;
  const TrustNote note = [&](std::string_view line) { notes.emplace_back(line); };
  const std::size_t blocks = lookUpBundles(lookedUp.get(), {{c.bundle, "bundle.pem"}}, note);
  EXPECT_EQ(blocks > 0, loadedAny) << "roots found";
  EXPECT_TRUE(heldCertificates(lookedUp.get()).empty()) << "nothing decoded before it is asked";
  for (const Probe& probe : c.probes) {
    const std::string outcome = verify(lookedUp.get(), probe.target->x509.get(), probe.chain);
    EXPECT_EQ(outcome, verify(loaded.get(), probe.target->x509.get(), probe.chain));
    EXPECT_EQ(outcome.starts_with("verified"), probe.verified) << outcome;
  }
  // Every subject the library loaded, and the others asked, find as many certificates.
  const std::vector<std::string> reference = heldCertificates(loaded.get());
  std::vector<const X509_NAME*> subjects = c.subjects;
  STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(loaded.get());
  for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i)
    if (X509* held = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i)))
      subjects.push_back(X509_get_subject_name(held));
  for (const X509_NAME* subject : subjects)
    EXPECT_EQ(offered(lookedUp.get(), subject), offered(loaded.get(), subject));
  EXPECT_EQ(heldCertificates(lookedUp.get()), reference) << "the trusted set";
  std::sort(notes.begin(), notes.end());  // told as lookups meet them
  EXPECT_EQ(notes, c.notes);
}

TEST(LookUpBundles, FindsWhatTheLibraryLoadsFromTheSameBundle) {
  const Made root = issue(name("Hov Root", V_ASN1_UTF8STRING, "Example Org"));
  const Made twinA = issue(name("Twin Root")), twinB = issue(name("Twin Root"));
  const Made leafOfA = issue(name("leaf a"), &twinA), leafOfB = issue(name("leaf b"), &twinB);
  // The issuer as the leaf names it differs from the root's subject in case, spaces and type.
  const Made spaced = issue(name("  Hov   Spaced ROOT", V_ASN1_PRINTABLESTRING, "Example"));
  const Name spacedVariant = name("hov spaced root", V_ASN1_UTF8STRING, "EXAMPLE ");
  const Made leafOfSpaced = issue(name("leaf spaced"), &spaced, spacedVariant.get());
  const Made intermediate = issue(name("Hov Intermediate"), &root);
  const Made leafOfIntermediate = issue(name("leaf i"), &intermediate);
  const Made stranger = issue(name("Stranger Root"));
  const Made leafOfStranger = issue(name("leaf s"), &stranger);
  const Made otherRoot = issue(name("Hov Root", V_ASN1_UTF8STRING, "Example Org"));
  const Name rootInCapitals = name("HOV ROOT", V_ASN1_PRINTABLESTRING, "EXAMPLE ORG");
  const Made withSettings = issue(name("Hov Root With Trust Settings"));
  X509_alias_set1(withSettings.x509.get(), reinterpret_cast<const unsigned char*>("root"), 4);
  const Made leafOfWithSettings = issue(name("leaf t"), &withSettings);

  const std::string rootPem = root.pem(), twins = twinA.pem() + twinB.pem();
  const std::string withTwins = "# comment\n" + twins + rootPem;
  const std::string withSpaced = spaced.pem() + rootPem;
  const std::string trustedForm = withSettings.pem(true) + rootPem;
  const std::string withIntermediate = intermediate.pem() + twins + rootPem;
  // A root of a subject that the bundle holds again, damaged after its subject, and a block
  // that never ends.
  const std::string brokenOther = damaged(otherRoot.pem());
  const std::string withDamage =
      brokenOther + twins + rootPem + "-----BEGIN CERTIFICATE-----\nMIIB\n";
  const auto lines = [](const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
  };
  const std::string skipped = "trusted roots: skipped a damaged certificate at line ";
  const Case cases[] = {
      {"two certificates of one subject",
       withTwins,
       withTwins,
       {{&leafOfA, {}}, {&leafOfB, {}}},
       {},
       {}},
      {"subjects that differ in case and spaces",
       withSpaced,
       withSpaced,
       {{&leafOfSpaced, {}}},
       {spacedVariant.get(), rootInCapitals.get()},
       {}},
      {"a leaf through an intermediate",
       rootPem,
       rootPem,
       {{&leafOfIntermediate, {&intermediate}}, {&leafOfIntermediate, {}, false}},
       {},
       {}},
      {"the intermediate in the bundle",
       withIntermediate,
       withIntermediate,
       {{&leafOfIntermediate, {}}},
       {},
       {}},
      {"a certificate with trust settings",
       trustedForm,
       trustedForm,
       {{&leafOfWithSettings, {}}},
       {},
       {}},
      {"an unknown issuer",
       withTwins,
       withTwins,
       {{&leafOfStranger, {}, false}, {&stranger, {}, false}},
       {X509_get_subject_name(stranger.x509.get())},
       {}},
      {"damaged entries: the others stay trusted",
       withDamage,
       twins + rootPem,
       {{&leafOfIntermediate, {&intermediate}}, {&leafOfA, {}}},
       {},
       {skipped + "1 of bundle.pem",
        skipped + std::to_string(lines(brokenOther + twins + rootPem) + 1) + " of bundle.pem"}},
      {"an empty bundle",
       "",
       "",
       {{&leafOfA, {}, false}},
       {X509_get_subject_name(twinA.x509.get())},
       {}},
      {"a bundle of comments", "# none\n", "# none\n", {{&leafOfA, {}, false}}, {}, {}},
  };
  for (const Case& c : cases) holdAgainstTheLibrary(c);
}

TEST(LookUpBundles, FindsWhatTheLibraryLoadsFromTheSystemsBundle) {
  const std::string path = "/etc/ssl/certs/ca-certificates.crt";
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    HOV_SKIP(path + " is missing (Debian's ca-certificates package)");
  }
  std::ostringstream text;
  text << file.rdbuf();
  holdAgainstTheLibrary({"Debian's bundle", text.str(), text.str(), {}, {}, {}});
}

}  // namespace
}  // namespace http
