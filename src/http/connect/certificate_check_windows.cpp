#include "http/connect/certificate_check_windows.h"

#include <string_view>

#include "http/connect/system_message_windows.h"
#include "http/url/address.h"
#include "platform/utf16_windows.h"

namespace http {

namespace {

// Whether the certificate's alternative names hold this IP address. The system's policy check
// compares host names only, so addresses are compared here, byte for byte.
bool namesAddress(const CERT_CONTEXT* certificate, const boost::asio::ip::address& address) {
  const CERT_INFO* info = certificate->pCertInfo;
  const CERT_EXTENSION* extension =
      ::CertFindExtension(szOID_SUBJECT_ALT_NAME2, info->cExtension, info->rgExtension);
  if (extension == nullptr) return false;
  CERT_ALT_NAME_INFO* names = nullptr;
  DWORD size = 0;
  if (!::CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData,
                             extension->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &names,
                             &size))
    return false;
  const std::string wanted = addressBytes(address);
  bool found = false;
  for (DWORD i = 0; i < names->cAltEntry && !found; ++i) {
    const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
    found = entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS &&
            std::string_view(reinterpret_cast<const char*>(entry.IPAddress.pbData),
                             entry.IPAddress.cbData) == wanted;
  }
  ::LocalFree(names);
  return found;
}

// The chain of the certificate, built for server authentication; none with the system's
// reason in `failure`. No revocation check: it would reach out to servers other than the one
// asked.
PCCERT_CHAIN_CONTEXT serverChain(const CERT_CONTEXT* certificate, DWORD& failure) {
  char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
  LPSTR usages[] = {serverAuth};
  CERT_CHAIN_PARA chainPara{};
  chainPara.cbSize = sizeof chainPara;
  chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
  chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
  chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  if (!::CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore, &chainPara,
                                 0, nullptr, &chain)) {
    failure = ::GetLastError();
    return nullptr;
  }
  return chain;
}

}  // namespace

std::optional<std::string> untrustedBecause(const CERT_CONTEXT* certificate, const Host& host) {
  DWORD failure = 0;
  const PCCERT_CHAIN_CONTEXT chain = serverChain(certificate, failure);
  if (chain == nullptr) return systemMessage(failure);

  std::wstring serverName = platform::widen(host.certificateName());
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
  ssl.cbSize = sizeof ssl;
  ssl.dwAuthType = AUTHTYPE_SERVER;
  // For an address the policy checks the chain alone; the address is compared below.
  ssl.pwszServerName = host.address ? nullptr : serverName.data();
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  policy.pvExtraPolicyPara = &ssl;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  const BOOL checked =
      ::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status);
  const DWORD lastError = ::GetLastError();
  ::CertFreeCertificateChain(chain);
  if (!checked) return systemMessage(lastError);
  if (status.dwError != 0) return systemMessage(status.dwError);
  if (host.address && !namesAddress(certificate, *host.address))
    return systemMessage(static_cast<DWORD>(CERT_E_CN_NO_MATCH));
  return std::nullopt;
}

}  // namespace http
