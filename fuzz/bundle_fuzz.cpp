// The bundle of trusted roots, as the program reads and indexes it, held against the TLS
// library's own loader. An input that starts with 0x30 (a DER SEQUENCE) is a run of names;
// any other is a bundle.
//
// Checks, besides the sanitizers:
// - for every subject asked (those of every certificate the library loads from the bundle or
//   from any part of it, and those of every block the reader finds), the certificates the index
//   offers are ones the library's loader finds in the bundle, or in the part of it from one
//   BEGIN line to the next, never another;
// - when the bundle is well-formed (the library loads it whole, and each part of it alone,
//   without an error) and no block of it is encrypted (no pass phrase is ever tried here, the
//   empty one included), the index offers exactly what the library found for each subject;
// - every certificate block the reader finds whole and the library decodes is offered for its
//   subject: no key hides it;
// - two names the library compares equal (X509_NAME_cmp) get equal keys, when both get one:
//   the names of the input, of the certificates found, and each written again in other forms
//   (re-encoded as DER, in other case, as UTF8String).
#include <openssl/err.h>
#include <openssl/x509err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "http/connect/bundle_lookup.h"
#include "http/connect/certificate_subject.h"
#include "http/connect/pem_bundle.h"
#include "http/connect/pem_certificate.h"
#include "text/quote.h"

namespace {

[[noreturn]] void fail(const std::string& message, std::string_view input) {
  std::fprintf(stderr, "fuzz check failed: %s\ninput: %s\n", message.c_str(),
               text::quote(input).c_str());
  std::abort();
}

template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using Store = std::unique_ptr<X509_STORE, Freer<X509_STORE, X509_STORE_free>>;
using Name = std::unique_ptr<X509_NAME, Freer<X509_NAME, X509_NAME_free>>;
using Certificate = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Encodings = std::set<std::string>;

std::string encodingOf(X509* certificate) {
  unsigned char* bytes = nullptr;
  const int size = i2d_X509(certificate, &bytes);
  std::string encoding(reinterpret_cast<const char*>(bytes), size > 0 ? size : 0);
  OPENSSL_free(bytes);
  return encoding;
}

// What the library's loader makes of a text, read as a file (the loader reads only files).
// `clean` when it read the text without an error, a text that holds no certificate included.
Store loadedByTheLibrary(std::string_view text, bool& loaded, bool& clean) {
  static const int file = ::memfd_create("bundle", MFD_CLOEXEC);
  Store store(X509_STORE_new());
  if (file < 0 || ::ftruncate(file, 0) != 0 ||
      ::pwrite(file, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
    std::abort();
  const std::string path = "/proc/self/fd/" + std::to_string(file);
  ERR_clear_error();
  loaded = X509_STORE_load_file(store.get(), path.c_str()) == 1;
  clean = loaded || ERR_GET_REASON(ERR_peek_last_error()) == X509_R_NO_CERTIFICATE_OR_CRL_FOUND;
  ERR_clear_error();
  return store;
}

// The certificates a store offers for a subject, asking its lookups when it holds none.
Encodings offered(X509_STORE* store, const X509_NAME* subject) {
  Encodings found;
  X509_STORE_CTX* context = X509_STORE_CTX_new();
  X509_STORE_CTX_init(context, store, nullptr, nullptr);
  STACK_OF(X509)* certificates =
      X509_STORE_CTX_get1_certs(context, const_cast<X509_NAME*>(subject));
  for (int i = 0; certificates != nullptr && i < sk_X509_num(certificates); ++i)
    found.insert(encodingOf(sk_X509_value(certificates, i)));
  sk_X509_pop_free(certificates, X509_free);
  X509_STORE_CTX_free(context);
  ERR_clear_error();
  return found;
}

void collectSubjects(X509_STORE* store, std::vector<Name>& subjects) {
  STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
  for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i)
    if (X509* held = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i)))
      subjects.emplace_back(X509_NAME_dup(X509_get_subject_name(held)));
}

// Where the parts of the bundle start, as the library would read them: at each line (of at
// most 254 bytes, seen up to its first NUL byte) that is a BEGIN line once its trailing blanks
// are dropped, and at one after a byte-order mark at the start or after an END line. A line
// that starts with a NUL byte ends the text.
std::vector<std::size_t> partStarts(std::string_view text) {
  const auto isBegin = [](std::string_view line) {
    while (!line.empty() && line.back() <= ' ') line.remove_suffix(1);
    return line.size() >= 16 && line.starts_with("-----BEGIN ") && line.ends_with("-----");
  };
  std::vector<std::size_t> starts;
  bool afterEnd = true;
  for (std::size_t at = 0; at < text.size();) {
    std::string_view line = text.substr(at, 254);
    line = line.substr(
        0, line.find('\n') == std::string_view::npos ? line.size() : line.find('\n') + 1);
    const std::size_t next = at + line.size();
    line = line.substr(0, line.find('\0'));
    if (line.empty()) break;
    if (isBegin(line) || (afterEnd && line.size() > 3 && line.starts_with("\xEF\xBB\xBF") &&
                          isBegin(line.substr(3))))
      starts.push_back(at);
    afterEnd = line.starts_with("-----END ");
    at = next;
  }
  starts.push_back(text.size());
  return starts;
}

// Names written again in forms the library may take for the same name.
std::vector<Name> rewritten(const X509_NAME* name) {
  std::vector<Name> forms;
  for (int form = 0; form < 3; ++form) {
    Name made(X509_NAME_new());
    int lastSet = -1;
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
      const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
      const int set = X509_NAME_ENTRY_set(entry);
      X509_NAME_ENTRY* copy = X509_NAME_ENTRY_dup(entry);
      ASN1_STRING* value = X509_NAME_ENTRY_get_data(copy);
      if (form == 1) {  // the other case
        std::string data(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                         static_cast<std::size_t>(ASN1_STRING_length(value)));
        for (char& c : data)
          if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) c = static_cast<char>(c ^ 0x20);
        ASN1_STRING_set(value, data.data(), static_cast<int>(data.size()));
      } else if (form == 2) {  // as UTF8String
        unsigned char* utf8 = nullptr;
        const int size = ASN1_STRING_to_UTF8(&utf8, value);
        if (size >= 0) {
          X509_NAME_ENTRY_set_data(copy, V_ASN1_UTF8STRING, utf8, size);
          OPENSSL_free(utf8);
        }
      }
      X509_NAME_add_entry(made.get(), copy, -1, set == lastSet ? -1 : 0);
      X509_NAME_ENTRY_free(copy);
      lastSet = set;
    }
    forms.push_back(std::move(made));
  }
  ERR_clear_error();
  return forms;
}

std::optional<std::uint64_t> keyOf(const X509_NAME* name) {
  const unsigned char* der = nullptr;
  std::size_t size = 0;
  if (X509_NAME_get0_der(name, &der, &size) != 1) return std::nullopt;
  return http::subjectKey(std::string_view(reinterpret_cast<const char*>(der), size));
}

void checkKeys(std::vector<Name> names, std::string_view input) {
  const std::size_t given = names.size();
  for (std::size_t i = 0; i < given; ++i)
    for (Name& form : rewritten(names[i].get())) names.push_back(std::move(form));
  std::vector<std::optional<std::uint64_t>> keys;
  for (const Name& name : names) keys.push_back(keyOf(name.get()));
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = i + 1; j < names.size(); ++j)
      if (keys[i] && keys[j] && *keys[i] != *keys[j] &&
          X509_NAME_cmp(names[i].get(), names[j].get()) == 0)
        fail("two names the library compares equal get different keys", input);
  ERR_clear_error();
}

void checkNames(std::string_view input) {
  std::vector<Name> names;
  const auto* at = reinterpret_cast<const unsigned char*>(input.data());
  const auto* end = at + input.size();
  while (at < end && names.size() < 8) {
    X509_NAME* name = d2i_X509_NAME(nullptr, &at, end - at);
    if (name == nullptr) break;
    names.emplace_back(name);
  }
  ERR_clear_error();
  checkKeys(std::move(names), input);
}

void checkBundle(std::string_view text) {
  Store index(X509_STORE_new());
  http::lookUpBundles(index.get(), {"", {{std::string(text), "bundle"}}, {}}, {});
  bool wholeLoaded = false, wellFormed = false;
  const Store whole = loadedByTheLibrary(text, wholeLoaded, wellFormed);
  // The library's loading of each part, all in one store. The bundle is well-formed when the
  // library reads it whole, and each part alone, without an error.
  Store parts(X509_STORE_new());
  const std::vector<std::size_t> starts = partStarts(text);
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    bool loaded = false, clean = false;
    const Store part =
        loadedByTheLibrary(text.substr(starts[i], starts[i + 1] - starts[i]), loaded, clean);
    wellFormed = wellFormed && clean;
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(part.get());
    for (int j = 0; j < sk_X509_OBJECT_num(objects); ++j)
      if (X509* held = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, j)))
        X509_STORE_add_cert(parts.get(), held);
  }
  // The blocks the reader finds whole, as the index decodes them.
  std::vector<Certificate> blocks;
  for (const http::PemCertificate& found : http::readPemCertificates(text).certificates)
    if (found.whole)
      if (X509* decoded = http::readPemCertificate(found.pem, found.withTrustSettings))
        blocks.emplace_back(decoded);

  std::vector<Name> subjects;
  collectSubjects(whole.get(), subjects);
  collectSubjects(parts.get(), subjects);
  for (const Certificate& block : blocks)
    subjects.emplace_back(X509_NAME_dup(X509_get_subject_name(block.get())));
  const bool exact = wholeLoaded && wellFormed && text.find("Proc-Type") == std::string_view::npos;
  for (const Name& subject : subjects) {
    const Encodings got = offered(index.get(), subject.get());
    const Encodings fromWhole = offered(whole.get(), subject.get());
    Encodings found = offered(parts.get(), subject.get());
    found.insert(fromWhole.begin(), fromWhole.end());
    if (!std::includes(found.begin(), found.end(), got.begin(), got.end()))
      fail("the index offers a certificate the library's loader does not find", text);
    if (exact && got != fromWhole)
      fail("the bundle is well-formed, and the index offers otherwise", text);
  }
  for (const Certificate& block : blocks) {
    const Encodings got = offered(index.get(), X509_get_subject_name(block.get()));
    if (got.count(encodingOf(block.get())) == 0)
      fail("a whole certificate block is not offered for its subject", text);
  }
  checkKeys(std::move(subjects), text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (!input.empty() && input[0] == 0x30) checkNames(input);
  else checkBundle(input);
  return 0;
}
