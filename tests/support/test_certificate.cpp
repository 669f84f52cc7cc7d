/*
 * Makes X.509 certificates with fresh P-256 keys through OpenSSL and writes them out as PEM, DER
 * or a hashed file name. The three factories differ only in the extensions and the issuer they
 * hand to make, which fills the members of a still empty object. An issuer is needed only during
 * the issuedBy call: its name is copied and its key signs, and no pointer to it is kept.
 */
#include "test_certificate.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

namespace testsupport {

namespace {

using Extensions = std::vector<std::pair<int, std::string>>;

// A new certificate for a new key, with the subject `commonName`, signed by the issuer's key
// (its own when there is no issuer). The serial number is random: two certificates of the same
// issuer never share one, as a certificate store requires.
void make(X509*& certificate, EVP_PKEY*& key, const std::string& commonName,
          const Extensions& extensions, X509* issuerCertificate, EVP_PKEY* issuerKey) {
  // Both references are members of the factory's object, so a throw below still frees what was
  // made, through its destructor.
  key = EVP_EC_gen("P-256");
  certificate = X509_new();
  if (key == nullptr || certificate == nullptr) throw std::runtime_error("no test certificate");
  // The field counts from zero: 2 means version 3, the one that allows extensions.
  X509_set_version(certificate, 2);
  unsigned char serial[8];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7f;  // positive
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate));
  BN_free(number);
  // Offsets in seconds from now, 25 hours in all; the hour in the past tolerates a clock that runs
  // slightly behind.
  X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  // The issuer name is copied from a subject, so a self-signed certificate needs its own subject
  // set before this.
  X509* issuer = issuerCertificate ? issuerCertificate : certificate;
  X509_set_issuer_name(certificate, X509_get_subject_name(issuer));
  X509V3_CTX context;
  // With no configuration database, each extension value must be complete in its own string.
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  for (const auto& [nid, value] : extensions) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (extension == nullptr) throw std::runtime_error("bad certificate extension: " + value);
    // The certificate stores a copy, appended at the end (-1), so the original is freed here.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
  }
  // Signing comes last because the signature covers every field set above.
  X509_sign(certificate, issuerKey ? issuerKey : key, EVP_sha256());
}

// Takes ownership of the BIO. The text is copied before the free, since data points into the BIO's
// own buffer.
std::string readOut(BIO* memory) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(memory, &data);
  std::string text(data, static_cast<std::size_t>(size));
  BIO_free(memory);
  return text;
}

}  // namespace

TestCertificate TestCertificate::selfSigned(const std::string& altNames,
                                            const std::string& commonName) {
  TestCertificate made;
  make(made.certificate_, made.key_, commonName,
       {{NID_subject_alt_name, altNames},
        {NID_basic_constraints, "critical,CA:TRUE"},
        {NID_ext_key_usage, "serverAuth"}},
       nullptr, nullptr);
  return made;
}

TestCertificate TestCertificate::authority(const std::string& commonName) {
  TestCertificate made;
  make(made.certificate_, made.key_, commonName,
       {{NID_basic_constraints, "critical,CA:TRUE"}, {NID_key_usage, "critical,keyCertSign"}},
       nullptr, nullptr);
  return made;
}

TestCertificate TestCertificate::issuedBy(const TestCertificate& issuer,
                                          const std::string& altNames,
                                          const std::string& commonName) {
  TestCertificate made;
  make(made.certificate_, made.key_, commonName,
       {{NID_subject_alt_name, altNames}, {NID_basic_constraints, "CA:FALSE"}}, issuer.certificate_,
       issuer.key_);
  return made;
}

// The source is left with null pointers, which both free functions accept, so each object is freed
// once.
TestCertificate::TestCertificate(TestCertificate&& other) noexcept
    : certificate_(std::exchange(other.certificate_, nullptr)),
      key_(std::exchange(other.key_, nullptr)) {}

TestCertificate::~TestCertificate() {
  X509_free(certificate_);
  EVP_PKEY_free(key_);
}

std::string TestCertificate::pem() const {
  BIO* memory = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(memory, certificate_);
  return readOut(memory);
}

std::string TestCertificate::der() const {
  unsigned char* bytes = nullptr;
  // Given a null pointer, the encoder allocates the buffer itself, hence the OPENSSL_free after
  // the copy.
  const int size = i2d_X509(certificate_, &bytes);
  if (size <= 0) return {};
  std::string der(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  OPENSSL_free(bytes);
  return der;
}

std::string TestCertificate::keyPem() const {
  BIO* memory = BIO_new(BIO_s_mem());
  // No cipher is given, so the key is written unencrypted and loads without a passphrase.
  PEM_write_bio_PrivateKey(memory, key_, nullptr, nullptr, 0, nullptr, nullptr);
  return readOut(memory);
}

std::string TestCertificate::hashName() const {
  char name[16];
  // Eight hexadecimal digits, ".0" and the terminator take 11 of the 16 bytes. The suffix is
  // fixed, so certificates with equal subjects get equal names.
  std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(certificate_));
  return name;
}

}  // namespace testsupport
