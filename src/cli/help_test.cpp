/*
 * Pins the help texts character by character, along with the child links of the command tree and
 * the flag getters. A table drives flagListing alone; the other help tests render commands of a
 * fresh TestTree, changed in place where a case needs it, so no test sees another's changes. The
 * getter tests build FlagValues from the same tree and check which reads count as faults. Expected
 * texts include padding, so a change to a column width shows up in several tests.
 */
#include "cli/help.h"

#include <gtest/gtest.h>

#include "cli/flag_values.h"
#include "cli/test_tree.h"
#include "test_names.h"

namespace cli {
namespace {

// The default arguments describe a string flag at its zero, which shows no default. Other kinds
// have to pass their own zero text, such as "0" or "<nil>", or the listing gains a "(default ...)"
// suffix.
FlagSpec flag(std::string name, char shorthand, FlagKind kind, std::string help,
              std::string defaultText = "", std::optional<std::string> noOpt = std::nullopt) {
  FlagSpec made;
  made.name = std::move(name);
  made.shorthand = shorthand;
  made.kind = kind;
  made.help = std::move(help);
  made.defaultText = std::move(defaultText);
  made.noOptDefault = std::move(noOpt);
  return made;
}

struct ListingCase {
  std::string what;
  std::vector<FlagSpec> flags;
  std::string listing;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's sentence on a failure
// instead of the bytes of the struct.
void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.what; }

class FlagListingTable : public ::testing::TestWithParam<ListingCase> {};

// In the first case "      --no-descriptions" is the longest left part with 23 characters, so the
// help texts start after 26.
TEST_P(FlagListingTable, AlignsAtLongestLeftPartPlusThree) {
  EXPECT_EQ(flagListing(GetParam().flags), GetParam().listing);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, FlagListingTable,
    ::testing::ValuesIn(std::vector<ListingCase>{
        ListingCase{"kinds and order",
                    {flag("tool", 't', FlagKind::String, "Backup tool."),
                     flag("copies", 'c', FlagKind::Count, "Copies.", "0", "+1"),
                     flag("no-descriptions", 0, FlagKind::Bool, "disable", "false", "true")},
                    "  -c, --copies count      Copies.\n"
                    "      --no-descriptions   disable\n"
                    "  -t, --tool string       Backup tool.\n"},
        ListingCase{"back-quoted type word and continuation lines",
                    {flag("out", 'o', FlagKind::String, "write to `file`\nsecond line"),
                     flag("x", 0, FlagKind::Ip, "address", "<nil>")},
                    "  -o, --out file   write to file\n"
                    "                   second line\n"
                    "      --x ip       address\n"},
        ListingCase{"defaults that differ from the kind's zero and odd no-option defaults",
                    {flag("name", 0, FlagKind::String, "n", "a\"b", "z"),
                     flag("n", 0, FlagKind::Count, "c", "3", "2"),
                     flag("b", 0, FlagKind::Bool, "b", "true", "false"),
                     flag("ip", 0, FlagKind::Ip, "i", "10.0.0.1")},
                    "      --b[=false]           b (default true)\n"
                    "      --ip ip               i (default 10.0.0.1)\n"
                    "      --n count[=2]         c (default 3)\n"
                    "      --name string[=\"z\"]   n (default \"a\\\"b\")\n"}}),
    [](const ::testing::TestParamInfo<ListingCase>& test) {
      // GoogleTest allows only letters, digits and underscores in a parameter name, so the
      // sentence cannot be used as it stands.
      return testsupport::nameOfSentence(test.param.what);
    });

// The help flag comes from the stage, not from the leaf's own list, and is still sorted among the
// others by long name: after freq, before hostname. The shorthands play no part in the order,
// which is why -C precedes -c here.
TEST(Help, UsageBlockOfRunnableCommandWithHelpFlag) {
  testing::TestTree tree;
  EXPECT_EQ(usageBlock(tree.leaf, HelpFlag::With),
            "Usage:\n"
            "  hov instance register [flags]\n"
            "\n"
            "Flags:\n"
            "  -C, --controller ip     IPV4 of the central server.\n"
            "  -c, --copies count      Number of copies to hold.\n"
            "  -f, --freq string       Cron interval for backups.\n"
            "  -h, --help              help for register\n"
            "  -H, --hostname string   Hostname of the server instance.\n"
            "  -t, --tool string       Backup tool.\n");
}

TEST(Help, UseLineKeepsFlagsOffWhenMarkedOrAlreadyThere) {
  testing::TestTree tree;
  tree.leaf.flagsOffUseLine = true;
  // 38 characters reach just past "Flags:": 7 for the first line, 23 for the use line, 2 line
  // breaks and 6 for the heading. The flags are still listed; only the use line leaves them out.
  EXPECT_EQ(usageBlock(tree.leaf, HelpFlag::Without).substr(0, 38),
            "Usage:\n  hov instance register\n\nFlags:");
  tree.leaf.flagsOffUseLine = false;
  // With the mark off again, the "[flags]" inside the use text is what keeps a second one from
  // being added at the end.
  tree.leaf.use = "register [flags] NAME";
  EXPECT_EQ(usageBlock(tree.leaf, HelpFlag::Without).substr(0, 45),
            "Usage:\n  hov instance register [flags] NAME\n\n");
}

TEST(Help, GroupListsAvailableChildrenSortedWithAliases) {
  testing::TestTree tree;
  CommandNode hidden, empty, second;
  hidden.use = "zzz";
  hidden.hidden = true;
  // Given an action so that the hidden mark alone keeps this command off the list.
  hidden.action = tree.leaf.action;
  empty.use = "empty";  // neither runnable nor with children: not available
  // With 18 characters this name is wider than the minimum column, so "register" is padded by 10
  // and followed by the separating space.
  second.use = "alpha-command-long";
  second.shortDescription = "Second.";
  second.action = tree.leaf.action;
  addChild(tree.group, hidden);
  addChild(tree.group, empty);
  addChild(tree.group, second);
  tree.group.aliases = {"inst", "i"};
  EXPECT_EQ(helpText(tree.group, HelpFlag::Without),
            "Perform actions on specific instances.\n"
            "\n"
            "Usage:\n"
            "  hov instance [command]\n"
            "\n"
            "Aliases:\n"
            "  instance, inst, i\n"
            "\n"
            "Available Commands:\n"
            "  alpha-command-long Second.\n"
            "  register           Register an instance.\n"
            "\n"
            "Use \"hov instance [command] --help\" for more information about a command.\n");
  // Listed by name, kept in the order of addition.
  EXPECT_EQ(tree.group.children, (std::vector<CommandNode*>{&tree.leaf, &hidden, &empty, &second}));
}

// The help command is listed, although it is not available, and does not on its own make a
// command list its subcommands. It is known by its role: a command of the program named "help"
// is listed by the same rules as any other.
TEST(Help, TheHelpCommandIsKnownByItsRole) {
  const auto makeHelp = [] {
    CommandNode help;
    help.use = "help [command]";
    help.shortDescription = "Help about any command";
    help.role = CommandRole::Help;
    help.action = [](const Invocation&) -> std::optional<Failure> { return std::nullopt; };
    return help;
  };
  // Only the second node is made by makeHelp; the first has no action, so its usage block can hold
  // neither a use line nor a command list.
  CommandNode alone, helpOfAlone = makeHelp();
  alone.use = "hov";
  addChild(alone, helpOfAlone);
  EXPECT_FALSE(isAvailable(helpOfAlone));
  EXPECT_EQ(usageBlock(alone, HelpFlag::Without), "Usage:\n");

  testing::TestTree tree;
  // Here too the initialiser belongs to help alone: named keeps the default role, and is judged by
  // availability although its name is "help".
  CommandNode help = makeHelp(), named;
  addChild(tree.root, help);
  named.use = "help";  // neither runnable nor with children: not available, not listed
  addChild(tree.group, named);
  EXPECT_EQ(usageBlock(tree.root, HelpFlag::Without),
            "Usage:\n"
            "  hov [command]\n"
            "\n"
            "Available Commands:\n"
            "  help        Help about any command\n"
            "  instance    Perform actions on specific instances.\n"
            "\n"
            "Use \"hov [command] --help\" for more information about a command.\n");
  EXPECT_EQ(usageBlock(tree.group, HelpFlag::Without).find("\n  help"), std::string::npos);
}

// The help flag exists where a stage gives it: a command's help with it lists it and puts
// "[flags]" on the use line; without it, a command without flags of its own has no "Flags:".
TEST(Help, TheHelpFlagCountsOnlyWhereTheStageGivesIt) {
  testing::TestTree tree;
  // The root needs an action to be runnable, or usageLines would give it no line on which
  // "[flags]" could appear.
  tree.root.action = tree.leaf.action;
  EXPECT_EQ(usageBlock(tree.root, HelpFlag::Without).find("Flags:"), std::string::npos);
  EXPECT_EQ(usageLines(tree.root, HelpFlag::Without).front(), "hov");
  const std::string with = usageBlock(tree.root, HelpFlag::With);
  EXPECT_NE(with.find("Flags:\n  -h, --help   help for hov\n"), std::string::npos) << with;
  EXPECT_EQ(usageLines(tree.root, HelpFlag::With).front(), "hov [flags]");
  // Rendering with the help flag must not store it in the tree, or a later stage without it would
  // show it as well.
  EXPECT_TRUE(tree.root.flags.empty());
}

TEST(Help, DescriptionLosesTrailingWhiteSpaceOnly) {
  testing::TestTree tree;
  // Ends in an ideographic space, line breaks and a tab, all of which go; the leading white space
  // and the spaces after "top line" have to stay. The 27 characters compared run through "Usage:".
  tree.group.longDescription = " \n  top line  \nlast\u3000\n \t";
  EXPECT_EQ(helpText(tree.group, HelpFlag::Without).substr(0, 27),
            " \n  top line  \nlast\n\nUsage:");
}

TEST(Tree, AddAndRemoveChildSetTheParent) {
  CommandNode parent, a, b;
  parent.use = "p";
  a.use = "abc";
  // The path takes only the name from the use text, so "[x]" is not part of "p abcdefgh".
  b.use = "abcdefgh [x]";
  addChild(parent, a);
  addChild(parent, b);
  EXPECT_EQ(b.path(), "p abcdefgh");
  removeChild(parent, b);
  EXPECT_EQ(b.parent, nullptr);
  ASSERT_EQ(parent.children.size(), 1u);
  EXPECT_EQ(parent.children.front(), &a);
  // Children are held in two lists, by addition and by name; a removal that missed this one would
  // leave the command in the help listing.
  EXPECT_EQ(parent.childrenByName, std::vector<CommandNode*>{&a});
  EXPECT_EQ(a.path(), "p abc");
}

TEST(Getters, TellFaultsOfTheProgramFromAnAddressNotGiven) {
  testing::TestTree tree;
  FlagValues flags(tree.leaf, HelpFlag::With);
  // Sets the value directly, without the parser, so that the getter is tested alone.
  flags.find("copies")->count = 7;
  struct Case {
    const char* name;
    Error error, expectedError;
    bool fault, expectedFault;
  };
  // A generic lambda, because each getter returns a different FlagRead type; it keeps just the
  // error and fault, which all of them share.
  const auto row = [](const char* name, const auto& read, Error error, bool fault) {
    return Case{name, read.error, std::move(error), read.fault, fault};
  };
  const Case cases[] = {
      row("a flag not defined", getString(flags, "nope"), "flag accessed but not defined: nope",
          true),
      row("a flag of another kind", getCount(flags, "hostname"),
          "trying to get count value of flag of type string", true),
      row("an ip flag without address", getIp(flags, "controller"),
          "invalid string being converted to IP address: <nil>", false),
      row("a flag of its kind", getCount(flags, "copies"), std::nullopt, false),
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error, c.expectedError) << c.name;
    EXPECT_EQ(c.fault, c.expectedFault) << c.name;
  }
  EXPECT_EQ(getCount(flags, "copies").value, 7);
  // The read without an address holds an empty optional, not some zero address.
  EXPECT_FALSE(getIp(flags, "controller").value);
}

TEST(Getters, TheFirstFaultBecomesAnInternalError) {
  testing::TestTree tree;
  const FlagValues flags(tree.leaf, HelpFlag::Without);
  // The first read does carry an error, for the address not given, but no fault, so nothing is
  // reported.
  EXPECT_FALSE(firstFault(getIp(flags, "controller"), getString(flags, "tool")));
  // Reads are checked from left to right: the address is no fault, the string flag read as bool is
  // the first one, and the undefined "x" after it is ignored.
  std::optional<Failure> fault =
      firstFault(getIp(flags, "controller"), getBool(flags, "tool"), getCount(flags, "x"));
  // Stops the test when there is no fault, before the optional is dereferenced below.
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->kind, Failure::Kind::Internal);
  EXPECT_EQ(fault->text, "trying to get bool value of flag of type string");
}

}  // namespace
}  // namespace cli
