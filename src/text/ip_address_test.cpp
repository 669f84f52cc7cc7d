// The one reader and writer of address texts: what each accepts, refuses and writes.
#include "text/ip_address.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace text {
namespace {

// Rows go through readIp and then formatIp, so different spellings of one address must end in the
// same text: "0:0:0:0:0:ffff:c000:20a" holds the bytes c0 00 02 0a after the mapped prefix and
// comes out as 192.0.2.10.
TEST(ReadIp, AcceptsAddressesAndFormatsThemCanonically) {
  const struct {
    std::string_view text;
    std::string_view formatted;
  } cases[] = {
      {"10.0.0.5", "10.0.0.5"},
      {"0.0.0.0", "0.0.0.0"},
      {"255.255.255.255", "255.255.255.255"},
      {"192.0.2.10", "192.0.2.10"},
      {"::ffff:10.0.0.5", "10.0.0.5"},
      {"::FFFF:1.2.3.4", "1.2.3.4"},
      {"0:0:0:0:0:ffff:c000:20a", "192.0.2.10"},
      {"2001:DB8::1", "2001:db8::1"},
      {"::", "::"},
      {"::1", "::1"},
      {"1::", "1::"},
      {"fe80::1", "fe80::1"},
      {"1:0:0:0:0:0:0:8", "1::8"},
      {"0001:0db8::00ff", "1:db8::ff"},
      {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},     // first of two equal runs
      {"2001:0:0:1:0:0:0:1", "2001:0:0:1::1"},           // the longer run wins
      {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},  // a single zero group stays
      {"1:2:3:4:5:6:7::", "1:2:3:4:5:6:7:0"},            // "::" for exactly one group
      {"::2:3:4:5:6:7:8", "0:2:3:4:5:6:7:8"},
      {"0:0:1:0:0:0:2:0", "0:0:1::2:0"},
      {"ABCD:EF01:2345:6789:abcd:ef01:2345:6789", "abcd:ef01:2345:6789:abcd:ef01:2345:6789"},
      {"1:2:3:4:5:6:1.2.3.4", "1:2:3:4:5:6:102:304"},
      {"::1.2.3.4", "::102:304"},  // IPv4-compatible, not mapped
      {"1::0.0.0.0", "1::"},
  };
  for (const auto& c : cases) {
    const auto address = readIp(c.text);
    // Stops the test before an empty result could be dereferenced below.
    ASSERT_TRUE(address.has_value()) << testing::PrintToString(c.text);
    EXPECT_EQ(formatIp(*address), c.formatted) << testing::PrintToString(c.text);
  }
}

TEST(ReadIp, StoresIpv4AsIpv4Mapped) {
  const auto address = readIp("192.0.2.10");
  ASSERT_TRUE(address.has_value());
  const IpAddress expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 0, 2, 10};
  EXPECT_EQ(*address, expected);
  // Comparing the optional itself needs no check first, since an empty one equals no address.
  // Dotted and mapped spellings must give identical bytes.
  EXPECT_EQ(readIp("::ffff:192.0.2.10"), expected);
}

TEST(ReadIp, RefusesWhatIsNoAddress) {
  const std::string_view cases[] = {
      "",
      " ",
      " 10.0.0.5",
      "10.0.0.5\n",
      "abc",
      // IPv4
      "10.0.0.300",
      "010.0.0.5",
      "10.0.0.05",
      "00.0.0.0",
      "1.2.3",
      "1.2.3.4.5",
      "1.2.3.4.",
      ".1.2.3.4",
      "1..2.3",
      "1.2.3.-4",
      "1.2.3.+4",
      "1.2.3.0x4",
      "0x1.2.3.4",
      "1 .2.3.4",
      "1.2.3.1000",
      "\xd9\xa1.2.3.4",
      "1.2.3.4\xff",
      // IPv6
      "fe80::1%eth0",
      "::1%1",
      "[::1]",
      "1:2:3:4:5:6:7",
      "1:2:3:4:5:6:7:8:9",
      "1:2:3:4:5:6:7:8::",
      "::1:2:3:4:5:6:7:8",
      "1::2::3",
      ":::",
      "1:::2",
      ":1::2",
      ":1:2:3:4:5:6:7:8",
      "1::2:",
      "1:2:3:4:5:6:7:8:",
      "12345::",
      "00000::1",
      "g::1",
      "::1 2",
      // IPv6 with an IPv4 tail
      "1:2:3:4:5:6:7:1.2.3.4",
      "::1.2.3.04",
      "::1.2.3",
      "1.2.3.4::",
      "::1.2.3.4:1",
      "::ffff:256.1.1.1",
      "::a.2.3.4",
      "::1234.1.2.3",
  };
  for (const auto text : cases) {
    EXPECT_FALSE(readIp(text).has_value()) << testing::PrintToString(text);
  }
}

TEST(FormatIp, WritesNilForNoAddress) {
  // The explicit type selects the overload for optionals; readIp's result in the next check
  // selects the same one.
  EXPECT_EQ(formatIp(std::optional<IpAddress>{}), "<nil>");
  EXPECT_EQ(formatIp(readIp("10.0.0.5")), "10.0.0.5");
}

TEST(IsIpv4Mapped, OnlyTheMappedForm) {
  EXPECT_TRUE(isIpv4Mapped(*readIp("10.0.0.5")));
  EXPECT_TRUE(isIpv4Mapped(*readIp("::ffff:0.0.0.0")));
  EXPECT_FALSE(isIpv4Mapped(*readIp("::1.2.3.4")));
  EXPECT_FALSE(isIpv4Mapped(*readIp("::fffe:1.2.3.4")));
  EXPECT_FALSE(isIpv4Mapped(*readIp("1::ffff:1.2.3.4")));
}

// A deliberately plain reader of dotted IPv4, to compare against over many generated texts.
bool referenceIpv4(const std::string& text, IpAddress& out) {
  // Starting with one empty field makes stray dots visible: "1..2.3" yields an empty second field,
  // and "1.2.3.4." yields five fields.
  std::vector<std::string> fields(1);
  for (const char c : text) {
    if (c == '.') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  if (fields.size() != 4) return false;
  out = {};
  out[10] = out[11] = 0xff;
  for (int i = 0; i < 4; ++i) {
    const std::string& f = fields[i];
    // The length limit here and the digit check below must come before std::stoi, which would
    // otherwise throw on letters or on a number too large for int.
    if (f.empty() || f.size() > 3 || (f.size() > 1 && f[0] == '0')) return false;
    for (const char c : f) {
      if (c < '0' || c > '9') return false;
    }
    const int value = std::stoi(f);
    if (value > 255) return false;
    out[12 + i] = static_cast<std::uint8_t>(value);
  }
  return true;
}

TEST(ReadIp, AgreesWithAPlainIpv4Reader) {
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(12345);
  // Four of the 17 characters are dots, to make four-field texts likelier, and the "a" brings in
  // invalid ones. Without a colon, readIp stays on its IPv4 path.
  const std::string alphabet = "0123456789....12a";
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 16);
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    IpAddress expected{};
    const bool valid = referenceIpv4(text, expected);
    const auto address = readIp(text);
    ASSERT_EQ(address.has_value(), valid) << text;
    // After a refusal the reference may have filled in some fields already, so the bytes are
    // compared only for valid texts.
    if (valid) {
      ASSERT_EQ(*address, expected) << text;
    }
  }
}

TEST(FormatIp, ReadsBackToTheSameAddress) {
  std::mt19937 random(54321);
  for (int round = 0; round < 20000; ++round) {
    IpAddress address{};
    // Mostly zero groups, so that runs of every length and position come up.
    for (int group = 0; group < 8; ++group) {
      // About two groups in three stay zero. In the others the high byte is usually zero too,
      // which brings up groups written with fewer than four hex digits.
      if (random() % 3 == 0) {
        address[2 * group] = static_cast<std::uint8_t>(random() % 3 == 0 ? random() : 0);
        address[2 * group + 1] = static_cast<std::uint8_t>(random());
      }
    }
    // This gives the dotted form only when the first ten bytes happen to be zero; otherwise the
    // address is still written as IPv6.
    if (random() % 8 == 0) address[10] = address[11] = 0xff;
    const std::string text = formatIp(address);
    const auto back = readIp(text);
    ASSERT_TRUE(back.has_value()) << text;
    ASSERT_EQ(*back, address) << text;
    ASSERT_EQ(text.find(":::"), std::string::npos) << text;
    // Looks for a second "::" one character past the first. When there is none at all, npos + 1
    // wraps to 0 and the search again finds nothing, so the check still holds.
    ASSERT_EQ(text.find("::", text.find("::") + 1), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace text
