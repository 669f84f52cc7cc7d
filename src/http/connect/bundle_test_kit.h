// The test kit of the trusted-roots tables: certificates made for a case, and the lookup held
// against the TLS library's own loading of the same bundle: the same chains verify (or fail
// alike), every subject finds the same certificates, and the store ends with the same ones.
#pragma once

#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

#include "http/connect/bundle_lookup.h"

namespace http::testkit {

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
  std::string pem(bool withTrustSettings = false) const;
  /// As "CERTIFICATE", encrypted under `passPhrase` ("Proc-Type: 4,ENCRYPTED", "DEK-Info:").
  std::string encryptedPem(const std::string& passPhrase) const;
};

/// "CN" and "O" of a name, each of the type given.
Name name(const std::string& common, int type = V_ASN1_UTF8STRING, const std::string& org = "");
/// A name read from its encoding, which it keeps as written (BER included).
Name nameFromEncoding(const std::string& der);

/// A CA certificate for `subject`, issued by `issuer` (itself when none) under `issuerName` (the
/// issuer's subject when none): key identifiers tell apart issuers of one name.
Made issue(const Name& subject, const Made* issuer = nullptr,
           const X509_NAME* issuerName = nullptr);

/// A block damaged after its subject: a character of its signature made one base64 never has.
std::string damaged(std::string pem);

/// A file of `text` under /tmp; the caller removes it.
std::string temporaryFile(const std::string& text);

/// The certificates a store holds, each by its encoding, sorted.
std::vector<std::string> heldCertificates(X509_STORE* store);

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
  std::vector<std::string> notes;          ///< the paths in them as "bundle.pem"
  TrustLimits limits = {};
  bool fromFile = false;  ///< the bundle read from a file (the bound of bytes is a file's)
};

/// Looks the case's bundle up and holds what it finds against the library's loading of the
/// reference (X509_STORE_load_file).
void holdAgainstTheLibrary(const Case& c);

}  // namespace http::testkit
