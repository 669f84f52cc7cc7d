// Certificates made for a test: a self-signed one that is its own root, or a root (a CA) and a
// server certificate it issued. P-256 keys, valid from an hour ago for a day.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

namespace testsupport {

class TestCertificate {
 public:
  /// A self-signed certificate that is also its own root, for the names in `altNames`
  /// ("IP:127.0.0.1", "DNS:localhost", or several joined by commas), for server use.
  static TestCertificate selfSigned(const std::string& altNames,
                                    const std::string& commonName = "hov test");
  /// A root that signs other certificates and serves nothing itself.
  static TestCertificate authority(const std::string& commonName);
  /// A server certificate for `altNames`, issued by `issuer`.
  static TestCertificate issuedBy(const TestCertificate& issuer, const std::string& altNames,
                                  const std::string& commonName);

  TestCertificate(TestCertificate&& other) noexcept;
  TestCertificate& operator=(TestCertificate&&) = delete;
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;
  ~TestCertificate();

  X509* certificate() const { return certificate_; }
  EVP_PKEY* key() const { return key_; }

  /// The certificate in PEM form, as a bundle of trusted roots holds it.
  std::string pem() const;
  /// The certificate in DER form, as the Windows certificate store takes it.
  std::string der() const;
  /// The private key in PEM form, as a server's configuration names it.
  std::string keyPem() const;
  /// The name under which a folder of trusted roots holds it ("1a2b3c4d.0").
  std::string hashName() const;

 private:
  TestCertificate() = default;

  X509* certificate_ = nullptr;
  EVP_PKEY* key_ = nullptr;
};

}  // namespace testsupport
