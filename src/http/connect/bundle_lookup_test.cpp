// The bundle lookup held against the TLS library's own loading of the same bundle: the same
// chains verify (or fail alike), every subject finds the same certificates, and the store ends
// with the same ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "bundle_test_kit.h"
#include "skip.h"

namespace http {
namespace {

using namespace testkit;

// The text given to the lookup and the text the library loads differ only in the damaged case,
// where the library gets just the good blocks. Keys and serials are made anew on each run, so no
// expectation may rest on their bytes.
TEST(LookUpBundles, FindsWhatTheLibraryLoadsFromTheSameBundle) {
  const Made root = issue(name("Hov Root", V_ASN1_UTF8STRING, "Example Org"));
  // One subject, two keys: a lookup that stopped at the first match would leave one of the two
  // leaves below without its issuer.
  const Made twinA = issue(name("Twin Root")), twinB = issue(name("Twin Root"));
  const Made leafOfA = issue(name("leaf a"), &twinA), leafOfB = issue(name("leaf b"), &twinB);
  // The issuer as the leaf names it differs from the root's subject in case, spaces and type.
  const Made spaced = issue(name("  Hov   Spaced ROOT", V_ASN1_PRINTABLESTRING, "Example"));
  const Name spacedVariant = name("hov spaced root", V_ASN1_UTF8STRING, "EXAMPLE ");
  const Made leafOfSpaced = issue(name("leaf spaced"), &spaced, spacedVariant.get());
  const Made intermediate = issue(name("Hov Intermediate"), &root);
  const Made leafOfIntermediate = issue(name("leaf i"), &intermediate);
  const Made stranger = issue(name("Stranger Root"));
  const Made leafOfStranger = issue(name("leaf s"), &stranger);
  // Shares the subject of root but not its key. Damaged and put first, it is met by the same
  // lookup that needs root, which must skip it and go on.
  const Made otherRoot = issue(name("Hov Root", V_ASN1_UTF8STRING, "Example Org"));
  const Name rootInCapitals = name("HOV ROOT", V_ASN1_PRINTABLESTRING, "EXAMPLE ORG");
  const Made withSettings = issue(name("Hov Root With Trust Settings"));
  // The alias gives the certificate auxiliary data, which pem(true) writes along with it and the
  // plain form leaves out.
  X509_alias_set1(withSettings.x509.get(), reinterpret_cast<const unsigned char*>("root"), 4);
  const Made leafOfWithSettings = issue(name("leaf t"), &withSettings);

  const std::string rootPem = root.pem(), twins = twinA.pem() + twinB.pem();
  const std::string withTwins = "# comment\n" + twins + rootPem;
  const std::string withSpaced = spaced.pem() + rootPem;
  const std::string trustedForm = withSettings.pem(true) + rootPem;
  const std::string withIntermediate = intermediate.pem() + twins + rootPem;
  // A root of a subject that the bundle holds again, damaged after its subject, and a block
  // that never ends.
  const std::string brokenOther = damaged(otherRoot.pem());
  const std::string withDamage =
      brokenOther + twins + rootPem + "-----BEGIN CERTIFICATE-----\nMIIB\n";
  const auto lines = [](const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
  };
  const std::string skipped = "trusted roots: skipped a damaged certificate at line ";
  const Case cases[] = {
      {"two certificates of one subject",
       withTwins,
       withTwins,
       {{&leafOfA, {}}, {&leafOfB, {}}},
       {},
       {}},
      {"subjects that differ in case and spaces",
       withSpaced,
       withSpaced,
       {{&leafOfSpaced, {}}},
       {spacedVariant.get(), rootInCapitals.get()},
       {}},
      {"a leaf through an intermediate",
       rootPem,
       rootPem,
       {{&leafOfIntermediate, {&intermediate}}, {&leafOfIntermediate, {}, false}},
       {},
       {}},
      {"the intermediate in the bundle",
       withIntermediate,
       withIntermediate,
       {{&leafOfIntermediate, {}}},
       {},
       {}},
      {"a certificate with trust settings",
       trustedForm,
       trustedForm,
       {{&leafOfWithSettings, {}}},
       {},
       {}},
      {"an unknown issuer",
       withTwins,
       withTwins,
       {{&leafOfStranger, {}, false}, {&stranger, {}, false}},
       {X509_get_subject_name(stranger.x509.get())},
       {}},
      {"damaged entries: the others stay trusted",
       withDamage,
       twins + rootPem,
       {{&leafOfIntermediate, {&intermediate}}, {&leafOfA, {}}},
       {},
       {skipped + "1 of bundle.pem",
        skipped + std::to_string(lines(brokenOther + twins + rootPem) + 1) + " of bundle.pem"}},
      {"an empty bundle",
       "",
       "",
       {{&leafOfA, {}, false}},
       {X509_get_subject_name(twinA.x509.get())},
       {}},
      {"a bundle of comments", "# none\n", "# none\n", {{&leafOfA, {}, false}}, {}, {}},
  };
  for (const Case& c : cases) holdAgainstTheLibrary(c);
}

// With no probes and no expected notes, this holds the count found for each subject the library
// loaded, the final set, and that no certificate is told as damaged.
TEST(LookUpBundles, FindsWhatTheLibraryLoadsFromTheSystemsBundle) {
  const std::string path = "/etc/ssl/certs/ca-certificates.crt";
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    HOV_SKIP(path + " is missing (Debian's ca-certificates package)");
  }
  std::ostringstream text;
  text << file.rdbuf();
  holdAgainstTheLibrary({"Debian's bundle", text.str(), text.str(), {}, {}, {}});
}

}  // namespace
}  // namespace http
