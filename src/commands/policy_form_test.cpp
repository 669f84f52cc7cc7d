/*
 * Pins the exact text produced by the query escaping, the form encoding and the policy form,
 * mostly through tables of inputs and the whole output expected for each.
 */
#include "commands/policy_form.h"

#include <gtest/gtest.h>

namespace commands {
namespace {

TEST(QueryEscape, EscapesEveryByteOutsideTheUnreservedSet) {
  // The case with a zero byte passes its length, 4, because a string built from the bare literal
  // would end at that byte and be empty.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"web1", "web1"},
      {"AZaz09-._~", "AZaz09-._~"},
      {"web 01", "web+01"},
      {" lead", "+lead"},
      {"a+b&c=d", "a%2Bb%26c%3Dd"},
      {"\xC3\xA9", "%C3%A9"},
      {"0 2 * * *", "0+2+%2A+%2A+%2A"},
      {"/?#%\"\\", "%2F%3F%23%25%22%5C"},
      {std::string("\0\x01\x7f\xff", 4), "%00%01%7F%FF"},
      {"\t\n", "%09%0A"},
  };
  for (const Case& c : cases) EXPECT_EQ(queryEscape(c.in), c.out) << c.in;
}

TEST(EncodeForm, SortsKeysByBytesAndEscapesKeysAndValues) {
  EXPECT_EQ(encodeForm({}), "");
  EXPECT_EQ(encodeForm({{"b", "2"}, {"a", "1"}}), "a=1&b=2");
  // Upper-case B (0x42) sorts before a (0x61), and an empty value keeps its equals sign.
  EXPECT_EQ(encodeForm({{"a b", "c&d"}, {"B", ""}}), "B=&a+b=c%26d");
}

TEST(PolicyForm, FieldsInByteOrderWithSignedDecimalCopies) {
  struct Case {
    std::string hostname, tool, freq;
    std::int64_t copies;
    std::string form;
  } cases[] = {
      {"web 01", "tar", "0 2 * * *", 3, "copies=3&freq=0+2+%2A+%2A+%2A&hostname=web+01&tool=tar"},
      {"", "", "", 0, "copies=0&freq=&hostname=&tool="},
      {"a+b&c=d", "t", "f", -2, "copies=-2&freq=f&hostname=a%2Bb%26c%3Dd&tool=t"},
      {"h", "t", "f", INT64_MIN, "copies=-9223372036854775808&freq=f&hostname=h&tool=t"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(policyForm(c.hostname, c.tool, c.freq, c.copies), c.form) << c.hostname;
  // The fields take 8 + 20 + 15 + 8 bytes and the three separators bring the total to 54.
  EXPECT_EQ(policyForm("web 01", "tar", "0 2 * * *", 3).size(), 54u);
}

}  // namespace
}  // namespace commands
