// What the static Linux program keeps out of the C library: dynamic loading and the C library's
// name lookup. In a static program both would load the host's shared libraries at run time (the
// name-service modules, the C library itself), which hov is built never to do; glibc says so at
// every link that refers to them ("Using 'dlopen' in statically linked applications requires at
// runtime the shared libraries ...").
//
// hov looks names up with c-ares, reads certificates with OpenSSL's memory readers and loads no
// module; but those libraries refer to such functions on paths hov never takes: OpenSSL's module
// loader (DSO: dlopen, dlsym, dlerror, dlclose, dladdr), the lookups of its socket BIOs
// (BIO_lookup: getaddrinfo, freeaddrinfo, getnameinfo; BIO_get_host_ip: gethostbyname), and
// c-ares' lookups of a service by name or port (getservbyname, getservbyport_r; hov names no
// service and asks for no name of an address). The link of the program sends each of those
// references here instead (the linker's --wrap, cmake/flags.cmake): every function below fails as
// its contract allows, so the C library's name service is never linked in, and nothing in the
// program calls its dlopen. A new reference to another such function is a linker warning, which
// the program's link makes an error.
//
// Linked into the static programs only (the program, and a test's helper linked as it is: see
// hov_static_without_loading); the other test programs and the sanitizer build are dynamic and
// keep the C library's functions.
#include <dlfcn.h>
#include <netdb.h>

#include <cerrno>
#include <cstddef>

extern "C" {

void* __wrap_dlopen(const char*, int) { return nullptr; }

void* __wrap_dlsym(void*, const char*) { return nullptr; }

int __wrap_dlclose(void*) { return -1; }

char* __wrap_dlerror() {
  static char message[] = "this program loads no shared library";
  return message;
}

int __wrap_dladdr(const void*, Dl_info*) { return 0; }

int __wrap_getaddrinfo(const char*, const char*, const addrinfo*, addrinfo** result) {
  if (result != nullptr) *result = nullptr;
  return EAI_FAIL;
}

// Nothing to free: the lookup above never gives a list.
void __wrap_freeaddrinfo(addrinfo*) {}

int __wrap_getnameinfo(const sockaddr*, socklen_t, char*, socklen_t, char*, socklen_t, int) {
  return EAI_FAIL;
}

hostent* __wrap_gethostbyname(const char*) {
  h_errno = NO_RECOVERY;
  return nullptr;
}

servent* __wrap_getservbyname(const char*, const char*) { return nullptr; }

int __wrap_getservbyport_r(int, const char*, servent*, char*, std::size_t, servent** result) {
  if (result != nullptr) *result = nullptr;
  return ENOENT;
}

}  // extern "C"
