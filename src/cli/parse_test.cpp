/*
 * Runs parseFlags on the leaf command of a test tree and checks values, changed marks, positionals
 * and error texts. One parameterized table covers the grammar of long flags, shorthand groups and
 * values. The separate tests after it cover what the table does not show: white space around
 * addresses, the help flag, the index of the end marker, what is left after an error, and whether
 * a parse alters the command's definitions.
 */
#include "cli/parse.h"

#include <gtest/gtest.h>

#include "cli/test_tree.h"
#include "test_names.h"
#include "text/quote.h"

namespace cli {
namespace {

// Rows are filled by position, so the order of the fields is part of the table and a new field
// belongs at the end. The default initializers let a failing row stop after its error text.
struct ParseCase {
  std::vector<std::string> words;
  std::string error;  // empty: success
  // What a successful parse gives (a failing case leaves them out).
  std::string hostname = {};
  std::string controller = {};  // text form
  std::int64_t copies = 0;
  std::vector<std::string> positional = {};
  std::vector<std::string> changed = {};  // long names with the changed mark
};

// GoogleTest finds this overload through the namespace of ParseCase and uses it to print the
// parameter when a row fails. The quotation marks keep empty words and surrounding spaces visible.
void PrintTo(const ParseCase& c, std::ostream* os) {
  for (const std::string& word : c.words) *os << " '" << word << "'";
}

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, FillsValuesMarksAndPositionals) {
  const ParseCase& c = GetParam();
  testing::TestTree tree;
  ParseResult result = parseFlags(tree.leaf, c.words);
  EXPECT_EQ(result.error.value_or(""), c.error);
  // A failing row gives no expected values, so comparing its defaults with what was assigned
  // before the error would be wrong: "-cz" has already counted one c.
  if (!c.error.empty()) return;
  EXPECT_EQ(result.flags.find("hostname")->text, c.hostname);
  // The text form lets one string stand for both states: an address never set reads "<nil>".
  EXPECT_EQ(result.flags.find("controller")->valueText(), c.controller);
  EXPECT_EQ(result.flags.find("copies")->count, c.copies);
  EXPECT_EQ(result.positional, c.positional);
  // The names are gathered in the order of the flag set, not of the words. The row that gives
  // copies first, then hostname and controller, therefore still expects hostname, controller,
  // copies.
  std::vector<std::string> changed;
  for (const FlagValue& flag : result.flags.all())
    if (flag.changed) changed.push_back(flag.definition.name);
  EXPECT_EQ(changed, c.changed);
}

// Several rows come in pairs that differ by one character. "--copies=3" sets 3, while "--copies 3"
// adds one and leaves "3" positional. "-cc=5" adds one and then sets 5, but "--copies=5 -c" sets 5
// and then adds one, giving 6. "-H=" stores "=" because no value follows it, while "-c=" counts
// once and then fails on "=" as a shorthand. In error texts the group is shown from the failing
// letter on, so "-cz" reports "in -z".
INSTANTIATE_TEST_SUITE_P(
    Grammar, ParseTable,
    ::testing::ValuesIn(std::vector<ParseCase>{
        ParseCase{{"-H", "web1", "-C", "10.0.0.5", "-ccc"},
                  "",
                  "web1",
                  "10.0.0.5",
                  3,
                  {},
                  {"hostname", "controller", "copies"}},
        ParseCase{{"-c", "3"}, "", "", "<nil>", 1, {"3"}, {"copies"}},
        ParseCase{{"--copies", "3"}, "", "", "<nil>", 1, {"3"}, {"copies"}},
        ParseCase{{"--copies=3"}, "", "", "<nil>", 3, {}, {"copies"}},
        ParseCase{{"-c=3"}, "", "", "<nil>", 3, {}, {"copies"}},
        ParseCase{{"-c", "-c"}, "", "", "<nil>", 2, {}, {"copies"}},
        ParseCase{{"-cc=5"}, "", "", "<nil>", 5, {}, {"copies"}},
        ParseCase{{"--copies=5", "-c"}, "", "", "<nil>", 6, {}, {"copies"}},
        ParseCase{{"--copies=0x10"}, "", "", "<nil>", 16, {}, {"copies"}},
        ParseCase{{"--copies=010"}, "", "", "<nil>", 8, {}, {"copies"}},
        ParseCase{{"--copies=1_000"}, "", "", "<nil>", 1000, {}, {"copies"}},
        ParseCase{{"--copies=-2"}, "", "", "<nil>", -2, {}, {"copies"}},
        ParseCase{{"-ctest.x"}, "", "", "<nil>", 1, {}, {"copies"}},
        ParseCase{{"-test.v", "x"}, "", "", "<nil>", 0, {"x"}, {}},
        ParseCase{{"-H=", "-Hweb1"}, "", "web1", "<nil>", 0, {}, {"hostname"}},
        ParseCase{{"-H="}, "", "=", "<nil>", 0, {}, {"hostname"}},
        ParseCase{{"-H", "-C", "10.0.0.5"}, "", "-C", "<nil>", 0, {"10.0.0.5"}, {"hostname"}},
        ParseCase{{"--hostname", "--"}, "", "--", "<nil>", 0, {}, {"hostname"}},
        ParseCase{{"a", "--", "-H", "x", "--"}, "", "", "<nil>", 0, {"a", "-H", "x", "--"}, {}},
        ParseCase{{"", "-", "b"}, "", "", "<nil>", 0, {"", "-", "b"}, {}},
        ParseCase{{"-C", " 10.0.0.5 "}, "", "", "10.0.0.5", 0, {}, {"controller"}},
        ParseCase{{"-C", "2001:DB8::1"}, "", "", "2001:db8::1", 0, {}, {"controller"}},
        ParseCase{{"-C", "::ffff:10.0.0.5"}, "", "", "10.0.0.5", 0, {}, {"controller"}},
        // An empty address is accepted, keeps what the flag held, and still counts as given.
        ParseCase{{"-C", ""}, "", "", "<nil>", 0, {}, {"controller"}},
        ParseCase{{"-C", "10.0.0.1", "--controller="}, "", "", "10.0.0.1", 0, {}, {"controller"}},
        // Every flag counts as given once assigned, whatever the value.
        ParseCase{{"--copies=0", "-H", "", "--controller="},
                  "",
                  "",
                  "<nil>",
                  0,
                  {},
                  {"hostname", "controller", "copies"}},
        ParseCase{{"-cz"}, "unknown shorthand flag: 'z' in -z"},
        ParseCase{{"-\xc3"}, "unknown shorthand flag: '\xc3\x83' in -\xc3"},
        ParseCase{{"-H"}, "flag needs an argument: 'H' in -H"},
        ParseCase{{"-cH"}, "flag needs an argument: 'H' in -H"},
        ParseCase{{"--tool"}, "flag needs an argument: --tool"},
        ParseCase{{"---x"}, "bad flag syntax: ---x"}, ParseCase{{"--=x"}, "bad flag syntax: --=x"},
        ParseCase{{"--nope=1", "---x"}, "unknown flag: --nope"},
        ParseCase{{"-c", "--copies=1__0"},
                  "invalid argument \"1__0\" for \"-c, --copies\" flag: parseInt: parsing "
                  "\"1__0\": invalid syntax"},
        ParseCase{{"--copies=08"},
                  "invalid argument \"08\" for \"-c, --copies\" flag: parseInt: parsing \"08\": "
                  "invalid syntax"},
        ParseCase{{"-C", "fe80::1%eth0"},
                  "invalid argument \"fe80::1%eth0\" for \"-C, --controller\" flag: failed to "
                  "parse IP: \"fe80::1%eth0\""},
        ParseCase{{"-C", "10.0.0.300"},
                  "invalid argument \"10.0.0.300\" for \"-C, --controller\" flag: "
                  "failed to parse IP: \"10.0.0.300\""},
        ParseCase{{"-C", "010.0.0.5"},
                  "invalid argument \"010.0.0.5\" for \"-C, --controller\" flag: "
                  "failed to parse IP: \"010.0.0.5\""},
        ParseCase{{"--copies=abc"},
                  "invalid argument \"abc\" for \"-c, --copies\" flag: "
                  "parseInt: parsing \"abc\": invalid syntax"},
        ParseCase{{"--copies="},
                  "invalid argument \"\" for \"-c, --copies\" flag: "
                  "parseInt: parsing \"\": invalid syntax"},
        ParseCase{{"--copies=99999999999999999999"},
                  "invalid argument \"99999999999999999999\" for \"-c, --copies\" flag: "
                  "parseInt: parsing \"99999999999999999999\": value out of range"},
        ParseCase{{"--help=maybe"},
                  "invalid argument \"maybe\" for \"-h, --help\" flag: "
                  "parseBool: parsing \"maybe\": invalid syntax"},
        // A counter takes no value of its own in a group: what follows it is the next shorthand.
        ParseCase{{"-c3"}, "unknown shorthand flag: '3' in -3"},
        ParseCase{{"-c="}, "unknown shorthand flag: '=' in -="},
        ParseCase{{"-zc"}, "unknown shorthand flag: 'z' in -zc"},
        ParseCase{{"--bogus=1"}, "unknown flag: --bogus"},
        ParseCase{{"-C", " 10.0.0.300 "},
                  "invalid argument \" 10.0.0.300 \" for \"-C, --controller\" flag: failed to "
                  "parse IP: \" 10.0.0.300 \""}}),
    [](const ::testing::TestParamInfo<ParseCase>& test) {
      // GoogleTest needs a distinct name of letters, digits and underscores for each row. Only the
      // words are passed on here, so two rows should not have the same words.
      return testsupport::nameOfWords(test.param.words);
    });

// An address as typed on the command line: white space around it, Unicode's included, is
// dropped; the address itself is read by the one address reader (text/ip_address_test.cpp),
// which takes no white space inside it.
TEST(Parse, AddressValueDropsWhiteSpaceAroundIt) {
  // The text with bytes above ASCII is split into two literals because a hex escape takes in as
  // many hex digits as follow: joined, "\xa0" would swallow the "10" of the address. Three spaces
  // are refused although an empty value is accepted, since the test for emptiness comes before the
  // trimming.
  const struct {
    std::string_view text;
    std::string_view address;  // the value's text form; empty: refused
  } cases[] = {
      {"\t10.0.0.5\n", "10.0.0.5"},
      {"\xc2\xa0"
       "10.0.0.5\xe3\x80\x80",
       "10.0.0.5"},
      {" 2001:DB8::1\t", "2001:db8::1"},
      {"   ", ""},
      {"1 .2.3.4", ""},
      {"::1 2", ""},
  };
  for (const auto& c : cases) {
    testing::TestTree tree;
    const ParseResult result = parseFlags(tree.leaf, {"-C", std::string(c.text)});
    // Names the text in each failure of this round, as the checks below do not print it
    // themselves.
    SCOPED_TRACE(::testing::PrintToString(c.text));
    if (c.address.empty()) {
      // Both quoted parts hold the untrimmed text, so the message repeats what was typed, white
      // space included.
      EXPECT_EQ(result.error.value_or(""),
                "invalid argument " + text::quote(c.text) +
                    " for \"-C, --controller\" flag: failed to parse IP: " + text::quote(c.text));
    } else {
      EXPECT_FALSE(result.error);
      EXPECT_EQ(result.flags.find("controller")->valueText(), c.address);
    }
  }
}

TEST(Parse, HelpFlagTakesTruthValues) {
  // Each round parses two words. A plain "--help" in front must use its default and leave the next
  // word alone; otherwise "--help=0" would be taken as its value and refused. The changed mark is
  // expected for false as well as true, because it records that the flag was given and not what it
  // holds.
  testing::TestTree tree;
  for (const auto& [word, expected] :
       std::vector<std::pair<std::string, bool>>{{"-h", true},
                                                 {"--help", true},
                                                 {"--help=false", false},
                                                 {"--help=T", true},
                                                 {"--help=0", false},
                                                 {"-h=False", false},
                                                 {"--help=1", true}}) {
    // After a first value of the other truth, so that each word is seen to set it.
    ParseResult result = parseFlags(tree.leaf, {expected ? "--help=false" : "--help", word});
    EXPECT_FALSE(result.error) << word;
    EXPECT_EQ(result.flags.find("help")->boolean, expected) << word;
    EXPECT_TRUE(result.flags.find("help")->changed) << word;
  }
}

// Where a "--" ended the flags: completion treats the words after it as arguments.
TEST(Parse, TellsWhichMarkerEndedTheFlags) {
  // The index counts all words, flags and values included. In "-H -- --" the first marker is the
  // value of -H, so the one at index 2 ends the flags. In the row with two markers after "-c", the
  // first one counts and the second is only a positional word.
  const struct {
    std::vector<std::string> words;
    std::optional<std::size_t> endOfFlags;
  } cases[] = {
      {{}, std::nullopt},
      {{"--"}, 0},
      {{"a", "-c", "--", "--", "-H"}, 2},
      {{"--hostname", "--"}, std::nullopt},  // the value of --hostname
      {{"-H", "--", "--"}, 2},
      {{"-c", "x"}, std::nullopt},
      {{"--bogus", "--"}, std::nullopt},  // the parse stopped before it
  };
  // One tree serves all rows because each parse works on its own flag values.
  testing::TestTree tree;
  for (const auto& c : cases) {
    EXPECT_EQ(parseFlags(tree.leaf, c.words).endOfFlags, c.endOfFlags)
        << ::testing::PrintToString(c.words);
  }
}

TEST(Parse, StopsAtFirstErrorKeepingEarlierValues) {
  testing::TestTree tree;
  // The unknown flag stands between two valid ones: hostname was assigned before it and stays,
  // while "-t tar" after it is never read, so tool keeps no changed mark.
  ParseResult result = parseFlags(tree.leaf, {"-H", "web1", "--bogus", "-t", "tar"});
  EXPECT_EQ(result.error.value_or(""), "unknown flag: --bogus");
  EXPECT_EQ(result.flags.find("hostname")->text, "web1");
  EXPECT_FALSE(result.flags.find("tool")->changed);
}

TEST(Parse, CountRefusesToGrowPastTheLargestValue) {
  testing::TestTree tree;
  // The first word puts the count at the largest value, and "-c" then supplies "+1" as its
  // default. The message therefore quotes "+1", which was never typed, and the count stays where
  // it was instead of wrapping to a negative number.
  ParseResult result = parseFlags(tree.leaf, {"--copies=9223372036854775807", "-c"});
  EXPECT_EQ(result.error.value_or(""),
            "invalid argument \"+1\" for \"-c, --copies\" flag: parseInt: parsing \"+1\": value "
            "out of range");
  EXPECT_EQ(result.flags.find("copies")->count, INT64_MAX);
}

// A run keeps what the words gave in its own value: the definitions are the same after a parse,
// and a second parse starts from the defaults again.
TEST(Parse, LeavesTheDefinitionsAsTheyWere) {
  testing::TestTree tree;
  // A copy, not a reference, since it has to show the state before the parse.
  const std::vector<FlagSpec> before = tree.leaf.flags;
  ParseResult first = parseFlags(tree.leaf, {"-c", "-H", "web1", "-h"});
  ASSERT_FALSE(first.error);
  ASSERT_EQ(tree.leaf.flags.size(), before.size());
  // The help flag is added to the values of a parse only. If it were added to the command itself,
  // this lookup would find it.
  EXPECT_EQ(tree.leaf.findFlag("help"), nullptr);
  ParseResult second = parseFlags(tree.leaf, {"-c"});
  // The same "-c" gives 1 again; a count kept from the first parse would make it 2.
  EXPECT_EQ(second.flags.find("copies")->count, 1);
  EXPECT_EQ(second.flags.find("hostname")->text, "");
  EXPECT_FALSE(second.flags.find("help")->changed);
}

}  // namespace
}  // namespace cli
