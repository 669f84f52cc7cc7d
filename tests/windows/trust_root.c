/* Makes certificates of the Wine tests trusted roots of the test prefix (the local machine's Root
   store), so that hov.exe's TLS finds them through the system's own chain engine:
     trust_root.exe [CERT.der...]
   First removes every root that an earlier run added (subject "hov wine test"), then adds the
   given ones; without arguments it only removes. */
#include <windows.h>
#include <wincrypt.h>

#include <string.h>

static const char kSubject[] = "hov wine test";

static int fail(const char* why, int status) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), why, (DWORD)strlen(why), &written, NULL);
  return status;
}

static BOOL isOurs(PCCERT_CONTEXT certificate) {
  char name[128];
  CertGetNameStringA(certificate, CERT_NAME_ATTR_TYPE, 0, (void*)szOID_COMMON_NAME, name,
                     sizeof name);
  return strcmp(name, kSubject) == 0;
}

static void removeOurs(HCERTSTORE store) {
  /* Found first and deleted afterwards: a walk does not survive deletions along the way. */
  PCCERT_CONTEXT found[256];
  int count = 0;
  PCCERT_CONTEXT certificate = NULL;
  while (count < 256 && (certificate = CertEnumCertificatesInStore(store, certificate)) != NULL)
    if (isOurs(certificate)) found[count++] = CertDuplicateCertificateContext(certificate);
  if (certificate != NULL) CertFreeCertificateContext(certificate);
  for (int i = 0; i < count; ++i) CertDeleteCertificateFromStore(found[i]);
}

static BOOL addFile(HCERTSTORE store, const wchar_t* path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  BYTE der[16384];
  DWORD size = 0;
  BOOL read = ReadFile(file, der, sizeof der, &size, NULL);
  CloseHandle(file);
  return read && size < sizeof der &&
         CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der, size,
                                          CERT_STORE_ADD_REPLACE_EXISTING, NULL);
}

int wmain(int argc, wchar_t** argv) {
  /* The registry's own store, where deletions last (the system store adds the built-in roots). */
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0,
                                   CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
  if (store == NULL) return fail("trust_root: cannot open the Root store\n", 2);
  removeOurs(store);
  int status = 0;
  for (int i = 1; i < argc; ++i)
    if (!addFile(store, argv[i])) status = fail("trust_root: cannot add a certificate\n", 3);
  CertCloseStore(store, 0);
  return status;
}
