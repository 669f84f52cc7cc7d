/*
 * Holds subjectKey against the TLS library's own name comparison. Names are built attribute by
 * attribute with the library, encoded to DER and keyed, and each pair's keys must agree or differ
 * as its table row says. A second test feeds hand-written bytes that must get no key.
 */
#include "http/connect/certificate_subject.h"

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <memory>
#include <vector>

namespace http {
namespace {

// One attribute of a name: its field, its string type and its bytes, and whether it joins the
// previous attribute's set (a relative distinguished name of several attributes).
struct Attribute {
  const char* field;
  int type;
  std::string value;
  bool sameSet = false;
};

using Name = std::unique_ptr<X509_NAME, decltype(&X509_NAME_free)>;

// Values go in with their explicit length, so the zero bytes of a BMPString or UniversalString do
// not cut them short.
Name makeName(const std::vector<Attribute>& attributes) {
  Name name(X509_NAME_new(), X509_NAME_free);
  // The location -1 appends at the end, which keeps the order of the list; the last argument opens
  // a new set with 0 and joins the previous entry's set with -1.
  for (const Attribute& attribute : attributes)
    X509_NAME_add_entry_by_txt(name.get(), attribute.field, attribute.type,
                               reinterpret_cast<const unsigned char*>(attribute.value.data()),
                               static_cast<int>(attribute.value.size()), -1,
                               attribute.sameSet ? -1 : 0);
  return name;
}

// The library keeps ownership of the encoding it hands out, so the bytes are copied and the result
// may outlive the name.
std::string der(const X509_NAME* name) {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
  X509_NAME_get0_der(name, &bytes, &size);
  return std::string(reinterpret_cast<const char*>(bytes), size);
}

// UTF-16 (big-endian) of ASCII text, as a BMPString holds it.
std::string bmp(std::string_view ascii) {
  std::string bytes;
  // Applied twice this gives the four-byte characters of a UniversalString: 'H' becomes 00 48,
  // then 00 00 00 48.
  for (char c : ascii) bytes += {'\0', c};
  return bytes;
}

TEST(SubjectKey, IsSharedByTheNamesTheLibraryTakesForOne) {
  constexpr int kUtf8 = V_ASN1_UTF8STRING, kPrintable = V_ASN1_PRINTABLESTRING;
  enum Relation { Same, Different, Colliding };  // colliding: different, with one key
  const struct {
    const char* name;
    std::vector<Attribute> a, b;
    Relation relation;
  } cases[] = {
      {"one name", {{"CN", kUtf8, "Hov Root"}}, {{"CN", kUtf8, "Hov Root"}}, Same},
      {"case and spaces",
       {{"CN", kUtf8, "Hov Root"}, {"O", kUtf8, "Example Org"}},
       {{"CN", kPrintable, "  hov   ROOT "}, {"O", kUtf8, "EXAMPLE\t org"}},
       Same},
      {"BMPString and UTF8String",
       {{"CN", V_ASN1_BMPSTRING, bmp("Hov Root")}},
       {{"CN", kUtf8, "hov root"}},
       Same},
      {"UniversalString",
       {{"CN", V_ASN1_UNIVERSALSTRING, bmp(bmp("Hov"))}},
       {{"CN", kPrintable, "HOV"}},
       Same},
      {"T61String read as Latin-1",
       {{"CN", V_ASN1_T61STRING, "Caf\xe9"}},
       {{"CN", kUtf8, "caf\xc3\xa9"}},
       Same},
      {"IA5String",
       {{"emailAddress", V_ASN1_IA5STRING, "Root@Example.org"}},
       {{"emailAddress", V_ASN1_IA5STRING, "root@example.org"}},
       Same},
      {"no attribute", {}, {}, Same},
      {"another value", {{"CN", kUtf8, "Hov Root"}}, {{"CN", kUtf8, "Hov Root 2"}}, Different},
      {"another field", {{"CN", kUtf8, "Hov"}}, {{"O", kUtf8, "Hov"}}, Different},
      {"another order",
       {{"CN", kUtf8, "a"}, {"O", kUtf8, "b"}},
       {{"O", kUtf8, "b"}, {"CN", kUtf8, "a"}},
       Different},
      {"one set or two",
       {{"CN", kUtf8, "a"}, {"O", kUtf8, "b"}},
       {{"CN", kUtf8, "a"}, {"O", kUtf8, "b", true}},
       Different},
      {"punctuation is not in the key", {{"CN", kUtf8, "a-b"}}, {{"CN", kUtf8, "a b"}}, Colliding},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Name a = makeName(c.a), b = makeName(c.b);
    // The table's own premise, as the library sees it.
    ASSERT_EQ(X509_NAME_cmp(a.get(), b.get()) == 0, c.relation == Same);
    const std::optional<std::uint64_t> keyA = subjectKey(der(a.get()));
    const std::optional<std::uint64_t> keyB = subjectKey(der(b.get()));
    ASSERT_TRUE(keyA && keyB);
    // Equal keys are expected for Colliding too: "a-b" and "a b" both feed only the letters a and
    // b into the hash, so a shared key alone does not prove two names equal.
    EXPECT_EQ(*keyA == *keyB, c.relation != Different);
  }
}

// In order: no header at all; a sequence claiming three bytes where two follow; a sequence inside
// where a set must stand; an outer tag that is not a sequence; and a byte left over after an empty
// sequence. The explicit sizes keep the zero bytes that a plain literal would end at.
TEST(SubjectKey, RefusesWhatIsNoName) {
  for (const std::string& text :
       {std::string(), std::string("\x30\x03\x31\x01", 4), std::string("\x30\x02\x30\x00", 4),
        std::string("\x04\x00", 2), std::string("\x30\x00\x00", 3)})
    EXPECT_FALSE(subjectKey(text)) << testing::PrintToString(text);
}

}  // namespace
}  // namespace http
