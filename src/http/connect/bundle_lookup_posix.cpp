#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <deque>
#include <optional>
#include <unordered_map>

#include "http/connect/bundle_lookup.h"
#include "http/connect/certificate_subject.h"
#include "http/connect/pem_bundle.h"

namespace http {

namespace {

// The certificates of the bundles, by the key of their subject; each decoded on the first
// lookup that its key matches, and kept.
class BundleIndex {
 public:
  BundleIndex(std::vector<PemBundle> bundles, TrustNote note) : note_(std::move(note)) {
    for (PemBundle& bundle : bundles) {
      const PemBundle& kept = bundles_.emplace_back(std::move(bundle));
      for (const PemCertificate& found : readPemCertificates(kept.text)) {
        if (found.subjectKey) byKey_.emplace(*found.subjectKey, entries_.size());
        else unkeyed_.push_back(entries_.size());
        entries_.push_back(Entry{found, &kept.source});
      }
    }
  }
  ~BundleIndex() {
    for (const Entry& entry : entries_) X509_free(entry.decoded);
  }
  BundleIndex(const BundleIndex&) = delete;
  BundleIndex& operator=(const BundleIndex&) = delete;

  std::size_t size() const { return entries_.size(); }

  // Adds to the store every certificate whose subject is `name`; false when there is none.
  bool addNamed(X509_STORE* store, const X509_NAME* name) {
    bool added = false;
    const auto offer = [&](std::size_t index) {
      X509* certificate = decoded(entries_[index]);
      if (certificate == nullptr || X509_NAME_cmp(X509_get_subject_name(certificate), name) != 0)
        return;
      added = X509_STORE_add_cert(store, certificate) == 1 || added;
    };
    const unsigned char* der = nullptr;
    std::size_t size = 0;
    std::optional<std::uint64_t> key;
    if (X509_NAME_get0_der(name, &der, &size) == 1)
      key = subjectKey(std::string_view(reinterpret_cast<const char*>(der), size));
    if (!key) {
      for (std::size_t index = 0; index < entries_.size(); ++index) offer(index);
      return added;
    }
    const auto [first, last] = byKey_.equal_range(*key);
    for (auto match = first; match != last; ++match) offer(match->second);
    for (const std::size_t index : unkeyed_) offer(index);
    return added;
  }

 private:
  struct Entry {
    PemCertificate found;
    const std::string* source;
    X509* decoded = nullptr;
    bool damaged = false;
  };

  // The certificate of an entry, decoded as the TLS library reads a bundle; null when damaged.
  X509* decoded(Entry& entry) {
    if (entry.decoded != nullptr || entry.damaged) return entry.decoded;
    // Nothing of a failed decoding may stay queued: the handshake reports the queue's errors.
    ERR_set_mark();
    BIO* block = BIO_new_mem_buf(entry.found.pem.data(), static_cast<int>(entry.found.pem.size()));
    if (block != nullptr) {
      entry.decoded = entry.found.withTrustSettings
                          ? PEM_read_bio_X509_AUX(block, nullptr, nullptr, nullptr)
                          : PEM_read_bio_X509(block, nullptr, nullptr, nullptr);
      BIO_free(block);
    }
    ERR_pop_to_mark();
    if (entry.decoded == nullptr) {
      entry.damaged = true;
      if (note_)
        note_("trusted roots: skipped a damaged certificate at line " +
              std::to_string(entry.found.line) + " of " + *entry.source);
    }
    return entry.decoded;
  }

  TrustNote note_;
  std::deque<PemBundle> bundles_;  // the entries view their texts: never moved
  std::vector<Entry> entries_;
  std::unordered_multimap<std::uint64_t, std::size_t> byKey_;
  std::vector<std::size_t> unkeyed_;  // offered to every lookup
};

// The store asks for an issuer: the certificates of that subject join it, and one of them, as
// the store holds it, is the answer (the store keeps the reference; the caller takes its own).
int lookUpBySubject(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name,
                    X509_OBJECT* answer) {
  auto* index = static_cast<BundleIndex*>(X509_LOOKUP_get_method_data(lookup));
  X509_STORE* store = X509_LOOKUP_get_store(lookup);
  if (type != X509_LU_X509 || index == nullptr || !index->addNamed(store, name)) return 0;
  if (X509_STORE_lock(store) != 1) return 0;
  X509_OBJECT* held =
      X509_OBJECT_retrieve_by_subject(X509_STORE_get0_objects(store), X509_LU_X509, name);
  X509* certificate = held != nullptr ? X509_OBJECT_get0_X509(held) : nullptr;
  X509_STORE_unlock(store);
  if (certificate == nullptr || X509_OBJECT_set1_X509(answer, certificate) != 1) return 0;
  X509_free(certificate);  // the reference that set1 took
  return 1;
}

void forgetIndex(X509_LOOKUP* lookup) {
  delete static_cast<BundleIndex*>(X509_LOOKUP_get_method_data(lookup));
  X509_LOOKUP_set_method_data(lookup, nullptr);
}

// One method for every store of the run, made on the first use and kept to the end.
X509_LOOKUP_METHOD* bundleLookupMethod() {
  static X509_LOOKUP_METHOD* const method = [] {
    X509_LOOKUP_METHOD* made = X509_LOOKUP_meth_new("trusted bundles by subject");
    if (made != nullptr) {
      X509_LOOKUP_meth_set_get_by_subject(made, lookUpBySubject);
      X509_LOOKUP_meth_set_free(made, forgetIndex);
    }
    return made;
  }();
  return method;
}

}  // namespace

std::size_t lookUpBundles(X509_STORE* store, std::vector<PemBundle> bundles, TrustNote note) {
  X509_LOOKUP_METHOD* method = bundleLookupMethod();
  X509_LOOKUP* lookup = method != nullptr ? X509_STORE_add_lookup(store, method) : nullptr;
  if (lookup == nullptr) return 0;
  auto* index = new BundleIndex(std::move(bundles), std::move(note));
  const std::size_t size = index->size();
  forgetIndex(lookup);  // bundles given to this store before: these replace them
  X509_LOOKUP_set_method_data(lookup, index);  // the lookup owns it from here (forgetIndex)
  return size;
}

}  // namespace http
