#include <openssl/err.h>
#include <openssl/x509.h>

#include <cstdio>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "http/connect/bundle_lookup.h"
#include "http/connect/certificate_subject.h"
#include "http/connect/pem_bundle.h"
#include "http/connect/pem_certificate.h"
#include "http/connect/trust_roots.h"

namespace http {

namespace {

// The hash name of a subject in the folders (as the library's folder lookup computes it from
// the canonical form of the name, so that names it compares equal share it); none when the
// library cannot compute it.
std::optional<unsigned long> hashName(const X509_NAME* name) {
  int computed = 0;
  const unsigned long hash = X509_NAME_hash_ex(name, nullptr, nullptr, &computed);
  if (computed != 1) return std::nullopt;
  return hash;
}

std::optional<unsigned long> hashOfEncoding(const std::string& encoding) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(encoding.data());
  X509_NAME* name = d2i_X509_NAME(nullptr, &bytes, static_cast<long>(encoding.size()));
  if (name == nullptr) return std::nullopt;
  std::optional<unsigned long> hash = hashName(name);
  X509_NAME_free(name);
  return hash;
}

// The certificates of the bundles and of the folders' files read so far, by the key of their
// subject; each decoded when a lookup's key matches it. A certificate whose subject has no key
// is decoded on the first lookup and then known by its hash name.
class BundleIndex {
 public:
  using Deadline = std::optional<std::chrono::steady_clock::time_point>;

  BundleIndex(TrustSources sources, TrustNote note, const TrustLimits& limits, Deadline deadline)
      : note_(std::move(note)),
        limits_(limits),
        deadline_(deadline),
        folders_(std::move(sources.folders)) {
    if (!sources.bundleFile.empty()) addFile(sources.bundleFile);
    for (PemBundle& bundle : sources.bundles) add(std::move(bundle));
    bundleEntries_ = entries_.size();
  }
  BundleIndex(const BundleIndex&) = delete;
  BundleIndex& operator=(const BundleIndex&) = delete;

  std::size_t size() const { return bundleEntries_; }

  // Adds to the store every certificate whose subject is `name`, those of the bundles first and
  // then, when they hold none, those of the files of its hash name in the folders; false when
  // there is none.
  bool addNamed(X509_STORE* store, const X509_NAME* name) {
    const unsigned char* der = nullptr;
    std::size_t size = 0;
    std::optional<std::uint64_t> key;
    if (X509_NAME_get0_der(name, &der, &size) == 1)
      key = subjectKey(std::string_view(reinterpret_cast<const char*>(der), size));
    Asked asked{.store = store, .name = name, .key = key};
    if (offerFrom(asked, 0)) return true;
    const std::size_t before = entries_.size();
    if (!folders_.empty() && asked.hash() && hashesRead_.insert(*asked.hash()).second)
      readFolders(*asked.hash());
    return offerFrom(asked, before);
  }

 private:
  struct Entry {
    PemCertificate found;
    const std::string* source;
    enum State { Unread, Damaged, Read } state = Unread;
    std::optional<unsigned long> hash{};  // of its subject, once known
    bool added = false;
  };

  // A lookup: the name asked for, its key, and its hash name when needed.
  struct Asked {
    X509_STORE* store;
    const X509_NAME* name;
    std::optional<std::uint64_t> key;
    std::size_t offered = 0;
    bool told = false;
    std::optional<std::optional<unsigned long>> computed{};
    const std::optional<unsigned long>& hash() {
      if (!computed) computed = hashName(name);
      return *computed;
    }
  };

  void note(const std::string& what, std::string_view path) const {
    if (note_) note_(what, path);
  }

  // Offers each entry from `first` on that may hold the name asked for.
  bool offerFrom(Asked& asked, std::size_t first) {
    bool added = false;
    if (!asked.key) {
      for (std::size_t index = first; index < entries_.size(); ++index)
        added = offer(asked, entries_[index]) || added;
      return added;
    }
    if (const auto match = byKey_.find(*asked.key); match != byKey_.end())
      for (const std::size_t index : match->second)
        if (index >= first) added = offer(asked, entries_[index]) || added;
    for (const std::size_t index : unkeyed_)
      if (index >= first) added = offer(asked, entries_[index]) || added;
    return added;
  }

  // Adds the entry's certificate to the store when its subject is the name asked for.
  bool offer(Asked& asked, Entry& entry) {
    // An entry added before is in the store, which answers for its subject itself; past the
    // bound of one subject, nothing more is decoded for it.
    if (entry.state == Entry::Damaged || entry.added || asked.told) return false;
    if (entry.hash && asked.hash() && *entry.hash != *asked.hash()) return false;
    X509* certificate = decoded(entry);
    if (certificate == nullptr) return false;
    if (X509_NAME_cmp(X509_get_subject_name(certificate), asked.name) == 0) {
      // The store sorts what it holds at each addition: thousands of one subject would cost
      // seconds, and tens of megabytes.
      if (asked.offered == limits_.ofOneSubject) {
        if (!asked.told)
          note("trusted roots: reached the limit of " + std::to_string(limits_.ofOneSubject) +
                   " certificates of one subject, in ",
               *entry.source);
        asked.told = true;
      } else {
        entry.added = X509_STORE_add_cert(asked.store, certificate) == 1;
        asked.offered += entry.added ? 1 : 0;
      }
    }
    X509_free(certificate);  // the store keeps its own reference
    return entry.added;
  }

  // The certificate of an entry, decoded as the library reads a bundle; null when damaged.
  X509* decoded(Entry& entry) {
    X509* certificate = readPemCertificate(entry.found.pem, entry.found.withTrustSettings);
    if (certificate == nullptr) {
      entry.state = Entry::Damaged;
      noteDamaged(entry);
      return nullptr;
    }
    entry.state = Entry::Read;
    entry.hash = hashName(X509_get_subject_name(certificate));
    return certificate;
  }

  void noteDamaged(const Entry& entry) const {
    note("trusted roots: skipped a damaged certificate at line " +
             std::to_string(entry.found.line) + " of ",
         *entry.source);
  }

  // Reads a file into the index, within what is left of the bounds.
  bool addFile(const std::string& path) {
    TrustFile file = readTrustFile(path, limits_.bytes - bytes_, deadline_);
    switch (file.outcome) {
      case TrustFile::Read: break;
      case TrustFile::NotRegular:
        note("trusted roots: not read, not a regular file: ", path);
        break;
      case TrustFile::PastDeadline:
        note("trusted roots: the run's time limit passed while reading ", path);
        break;
      case TrustFile::Missing:
      case TrustFile::Unreadable: break;
    }
    if (file.outcome != TrustFile::Read) return false;
    if (file.cut)
      note("trusted roots: reached the limit of " + std::to_string(limits_.bytes) +
               " bytes read, in ",
           path);
    bytes_ += file.text.size();
    add({std::move(file.text), path});
    return true;
  }

  void add(PemBundle bundle) {
    const PemBundle& kept = bundles_.emplace_back(std::move(bundle));
    const PemReading reading =
        readPemCertificates(kept.text, limits_.certificates - entries_.size());
    for (const PemCertificate& found : reading.certificates) {
      Entry& entry = entries_.emplace_back(Entry{.found = found, .source = &kept.source});
      if (!found.whole) {
        entry.state = Entry::Damaged;
        noteDamaged(entry);
      } else if (found.subjectKey) {
        byKey_[*found.subjectKey].push_back(entries_.size() - 1);
      } else {
        // Known by its hash name from the start when its subject shows: no lookup decodes it
        // unless the hash names match.
        if (!found.subjectWithoutKey.empty()) entry.hash = hashOfEncoding(found.subjectWithoutKey);
        unkeyed_.push_back(entries_.size() - 1);
      }
    }
    if (reading.cut)
      note("trusted roots: reached the limit of " + std::to_string(limits_.certificates) +
               " certificates, in ",
           kept.source);
  }

  // Reads the files of a hash name in each folder ("5ad8a5d6.0", "5ad8a5d6.1", ... up to the
  // first missing one), as the library's folder lookup does.
  void readFolders(unsigned long hash) {
    char name[32];
    for (const std::string& folder : folders_) {
      for (unsigned sequence = 0; !foldersClosed_; ++sequence) {
        if (folderFiles_ == limits_.folderFiles) {
          note("trusted roots: reached the limit of " + std::to_string(limits_.folderFiles) +
                   " files read from the folders, in ",
               folder);
          foldersClosed_ = true;
          break;
        }
        std::snprintf(name, sizeof name, "/%08lx.%u", hash, sequence);
        const std::string path = folder + name;
        ++folderFiles_;
        const bool read = addFile(path);
        // Past the deadline or the bytes' bound nothing more is read; a file missing (or not
        // read) ends this folder's sequence.
        foldersClosed_ = bytes_ == limits_.bytes ||
                         (deadline_ && std::chrono::steady_clock::now() >= *deadline_);
        if (!read) break;
      }
    }
  }

  TrustNote note_;
  TrustLimits limits_;
  Deadline deadline_;
  std::vector<std::string> folders_;
  std::deque<PemBundle> bundles_;  // the entries view their texts: never moved
  std::vector<Entry> entries_;
  std::size_t bundleEntries_ = 0;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> byKey_;  // in the bundles' order
  std::vector<std::size_t> unkeyed_;                                   // offered to every lookup
  std::unordered_set<unsigned long> hashesRead_;
  std::size_t bytes_ = 0;
  std::size_t folderFiles_ = 0;
  bool foldersClosed_ = false;
};

// The store asks for an issuer: the certificates of that subject join it, and one of them, as
// the store holds it, is the answer (the store keeps the reference; the caller takes its own).
int lookUpBySubject(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name,
                    X509_OBJECT* answer) {
  auto* index = static_cast<BundleIndex*>(X509_LOOKUP_get_method_data(lookup));
  X509_STORE* store = X509_LOOKUP_get_store(lookup);
  if (type != X509_LU_X509 || index == nullptr) return 0;
  // Nothing of a failed decoding may stay queued: the handshake reports the queue's errors.
  ERR_set_mark();
  const bool added = index->addNamed(store, name);
  ERR_pop_to_mark();
  if (!added) return 0;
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

std::size_t lookUpBundles(X509_STORE* store, TrustSources sources, TrustNote note,
                          const TrustLimits& limits,
                          std::optional<std::chrono::steady_clock::time_point> deadline) {
  X509_LOOKUP_METHOD* method = bundleLookupMethod();
  X509_LOOKUP* lookup = method != nullptr ? X509_STORE_add_lookup(store, method) : nullptr;
  if (lookup == nullptr) return 0;
  // Nothing of a subject that could not be read may stay queued: the handshake reports the
  // queue's errors.
  ERR_set_mark();
  auto* index = new BundleIndex(std::move(sources), std::move(note), limits, deadline);
  ERR_pop_to_mark();
  const std::size_t size = index->size();
  forgetIndex(lookup);  // bundles given to this store before: these replace them
  X509_LOOKUP_set_method_data(lookup, index);  // the lookup owns it from here (forgetIndex)
  return size;
}

}  // namespace http
