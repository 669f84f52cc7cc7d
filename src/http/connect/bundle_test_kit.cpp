/*
 * Makes throwaway certificates and compares two stores built from them: one loaded by the TLS
 * library, one served by the bundle lookup. Names go into issue(), which returns a certificate
 * with its key, and its PEM text becomes a bundle. The comparison verifies the same targets
 * against both stores, then asks both for the same subjects, and last compares what they hold.
 * That order matters, because the lookup's store starts empty and fills only as subjects are asked
 * for.
 */
#include "bundle_test_kit.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace http::testkit {

namespace {

// Consumes the BIO: the data pointer leads into its buffer, so the text is copied before the free
// and the caller must not use the BIO again.
std::string textOf(BIO* memory) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(memory, &data);
  std::string text(data, static_cast<std::size_t>(size));
  BIO_free(memory);
  return text;
}

// What verifying `target` with `chain` (untrusted) against the store comes to: the error, and
// the subjects of the chain built.
std::string verify(X509_STORE* store, X509* target, const std::vector<const Made*>& chain) {
  // The stack borrows the certificates from their Made objects, so it is released below with
  // sk_X509_free, which leaves its elements alone.
  STACK_OF(X509)* untrusted = sk_X509_new_null();
  for (const Made* made : chain) sk_X509_push(untrusted, made->x509.get());
  X509_STORE_CTX* context = X509_STORE_CTX_new();
  X509_STORE_CTX_init(context, store, target, untrusted);
  const int verified = X509_verify_cert(context);
  std::string outcome = verified == 1 ? "verified" : "refused";
  // The reason is part of the outcome, so two stores agree only when they fail alike. A good chain
  // reads "verified: ok <- /CN=leaf a <- /CN=Twin Root".
  outcome += std::string(": ") + X509_verify_cert_error_string(X509_STORE_CTX_get_error(context));
  // The chain belongs to the context, so its subjects are written out before the context is freed.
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
  // Asks the store's lookups when the subject is not held yet, so this call can itself add
  // certificates to the store. The stack carries its own references, hence the pop_free; null
  // means none found.
  STACK_OF(X509)* found = X509_STORE_CTX_get1_certs(context, const_cast<X509_NAME*>(subject));
  const int count = found != nullptr ? sk_X509_num(found) : 0;
  sk_X509_pop_free(found, X509_free);
  X509_STORE_CTX_free(context);
  return count;
}

}  // namespace

std::string Made::pem(bool withTrustSettings) const {
  BIO* memory = BIO_new(BIO_s_mem());
  if (withTrustSettings) PEM_write_bio_X509_AUX(memory, x509.get());
  else PEM_write_bio_X509(memory, x509.get());
  return textOf(memory);
}

std::string Made::encryptedPem(const std::string& passPhrase) const {
  BIO* memory = BIO_new(BIO_s_mem());
  // A writable copy, because the call takes a non-const pointer. With the phrase passed directly,
  // nothing is prompted for.
  std::string phrase = passPhrase;
  PEM_ASN1_write_bio(reinterpret_cast<i2d_of_void*>(i2d_X509), PEM_STRING_X509, memory, x509.get(),
                     EVP_aes_128_cbc(), reinterpret_cast<unsigned char*>(phrase.data()),
                     static_cast<int>(phrase.size()), nullptr, nullptr);
  return textOf(memory);
}

Name name(const std::string& common, int type, const std::string& org) {
  Name made(X509_NAME_new());
  const auto add = [&](const char* field, const std::string& value) {
    // The type is a plain ASN.1 string type, so the bytes are stored as given, odd spaces
    // included; -1 and 0 append each field as a new component, CN before O.
    X509_NAME_add_entry_by_txt(made.get(), field, type,
                               reinterpret_cast<const unsigned char*>(value.data()),
                               static_cast<int>(value.size()), -1, 0);
  };
  add("CN", common);
  if (!org.empty()) add("O", org);
  return made;
}

Name nameFromEncoding(const std::string& der) {
  // d2i moves the pointer it is given, so it gets a local one. An encoding it cannot parse yields
  // an empty Name.
  const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
  return Name(d2i_X509_NAME(nullptr, &bytes, static_cast<long>(der.size())));
}

// Without an issuer the certificate signs itself. issuerName changes only the issuer field as
// written; the key that signs is still the issuer's.
Made issue(const Name& subject, const Made* issuer, const X509_NAME* issuerName) {
  Made made{decltype(Made::x509)(X509_new()), decltype(Made::key)(EVP_EC_gen("P-256"))};
  X509* certificate = made.x509.get();
  // The field counts from zero: 2 means version 3, which extensions require.
  X509_set_version(certificate, 2);
  unsigned char serial[8];
  RAND_bytes(serial, sizeof serial);
  // With the top bit clear, the serial needs no leading zero byte in DER to stay positive.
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
  // The order counts: the authority identifier copies the signer's subject key identifier, and a
  // self-signed certificate is its own signer, so that extension must already be on it. "hash"
  // likewise needs the public key set above. Leaves get CA:TRUE too.
  for (const auto& [nid, value] : {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                                   {NID_subject_key_identifier, "hash"},
                                   {NID_authority_key_identifier, "keyid:always"}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
  }
  // Signed last, since the signature covers every field and extension set before.
  X509_sign(certificate, issuer != nullptr ? issuer->key.get() : made.key.get(), EVP_sha256());
  return made;
}

std::string damaged(std::string pem) {
  // The END line with its newline takes 26 bytes, so this lands 14 bytes before it, near the end
  // of the signature's base64, where "!" is not a valid character. The text must be at least 40
  // bytes long.
  pem[pem.size() - 40] = '!';
  return pem;
}

std::string temporaryFile(const std::string& text) {
  char path[] = "/tmp/hov-bundle-XXXXXX";
  const int file = ::mkstemp(path);
  ::close(file);
  // The temporary stream closes at the end of the statement, so the file is complete on return;
  // the caller removes it.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::vector<std::string> heldCertificates(X509_STORE* store) {
  std::vector<std::string> held;
  STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
  for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
    X509* certificate = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i));
    // Objects that are not certificates, such as CRLs, give null here.
    if (certificate == nullptr) continue;
    unsigned char* bytes = nullptr;
    const int size = i2d_X509(certificate, &bytes);
    held.emplace_back(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    OPENSSL_free(bytes);
  }
  // Sorted by encoding, so stores filled in different orders compare equal, while a certificate
  // held twice would still show.
  std::sort(held.begin(), held.end());
  return held;
}

void holdAgainstTheLibrary(const Case& c) {
  SCOPED_TRACE(c.name);
  const std::string path = temporaryFile(c.reference);
  Store loaded(X509_STORE_new()), lookedUp(X509_STORE_new());
  const bool loadedAny = X509_STORE_load_file(loaded.get(), path.c_str()) == 1;
  std::remove(path.c_str());
  const std::string bundleFile = c.fromFile ? temporaryFile(c.bundle) : "";
  std::vector<std::string> notes;
  const TrustNote note = [&](std::string_view what, std::string_view source) {
    // The temporary path differs on each run, so expected notes name it "bundle.pem", as they do
    // for a bundle given as text.
    notes.push_back(std::string(what) +
                    (source == bundleFile ? "bundle.pem" : std::string(source)));
  };
  TrustSources sources{bundleFile, {}, {}};
  if (!c.fromFile) sources.bundles.push_back({c.bundle, "bundle.pem"});
  const std::size_t blocks = lookUpBundles(lookedUp.get(), std::move(sources), note, c.limits);
  // The file was read while the lookup was being added, so later lookups do not need it.
  if (c.fromFile) std::remove(bundleFile.c_str());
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
  // Twins put their subject in the list twice; the second time the store already holds both and
  // must still give the same count.
  for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i)
    if (X509* held = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i)))
      subjects.push_back(X509_get_subject_name(held));
  for (const X509_NAME* subject : subjects)
    EXPECT_EQ(offered(lookedUp.get(), subject), offered(loaded.get(), subject));
  // Holds only after the loop above, which has asked for every subject the library loaded.
  EXPECT_EQ(heldCertificates(lookedUp.get()), reference) << "the trusted set";
  std::sort(notes.begin(), notes.end());  // told as lookups meet them
  EXPECT_EQ(notes, c.notes);
}

}  // namespace http::testkit
