// The front end seen from outside: help texts, usage blocks and error reports, byte for byte.
#include <gtest/gtest.h>

#include "run_program.h"
#include "test_names.h"

namespace {

using testsupport::hovBinary;
using testsupport::runProgram;

const std::string kBanner =
    " \n"
    "██╗  ██╗ █████╗ ██╗  ██╗\n"
    "██║  ██║██╔══██╗██║  ██║\n"
    "███████║██║  ██║██║  ██║   -- Backup and Recovery Management\n"
    "██╔══██║██║  ██║╚██╗██╔╝\n"
    "██║  ██║╚█████╔╝ ╚███╔╝ \n"
    "╚═╝  ╚═╝ ╚════╝   ╚══╝\n"
    "\n";

const std::string kRootCommands =
    "Usage:\n"
    "  hov [command]\n"
    "\n"
    "Available Commands:\n"
    "  completion  Generate the autocompletion script for the specified shell\n"
    "  help        Help about any command\n"
    "  instance    Perform actions on specific instances.\n";

const std::string kRootHelp = kBanner + kRootCommands +
                              "\n"
                              "Flags:\n"
                              "  -h, --help   help for hov\n"
                              "\n"
                              "Use \"hov [command] --help\" for more information about a command.\n";

const std::string kRootUsageWithoutFlags =
    kRootCommands + "\nUse \"hov [command] --help\" for more information about a command.\n";

const std::string kInstanceHelp =
    "Perform actions on specific instances.\n"
    "\n"
    "Usage:\n"
    "  hov instance [command]\n"
    "\n"
    "Available Commands:\n"
    "  register    Register an instance with a controller and assign its initial backup policy.\n"
    "\n"
    "Flags:\n"
    "  -h, --help   help for instance\n"
    "\n"
    "Use \"hov instance [command] --help\" for more information about a command.\n";

const std::string kRegisterUsage =
    "Usage:\n"
    "  hov instance register [flags]\n"
    "\n"
    "Flags:\n"
    "  -C, --controller ip     IPV4 of the central server.\n"
    "  -c, --copies count      Number of copies to hold.\n"
    "  -f, --freq string       Cron interval for backups.\n"
    "  -h, --help              help for register\n"
    "  -H, --hostname string   Hostname of the server instance.\n"
    "  -t, --tool string       Backup tool.\n";

const std::string kRegisterHelp =
    "Register an instance with a controller and assign its initial backup policy.\n\n" +
    kRegisterUsage;

const std::string kHelpHelp =
    "Help provides help for any command in the application.\n"
    "Simply type hov help [path to command] for full details.\n"
    "\n"
    "Usage:\n"
    "  hov help [command] [flags]\n"
    "\n"
    "Flags:\n"
    "  -h, --help   help for help\n";

std::string registerError(const std::string& text) {
  return "Error: " + text + "\n" + kRegisterUsage + "\n";
}

std::string rootError(const std::string& text) {
  return "Error: " + text + "\nRun 'hov --help' for usage.\n";
}

struct Case {
  std::string name;
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << "hov";
  for (const auto& a : c.args) *os << " '" << a << "'";
}

class FrontEnd : public testing::TestWithParam<Case> {};

TEST_P(FrontEnd, WritesExactStreamsAndStatus) {
  const Case& c = GetParam();
  auto result = runProgram(hovBinary(), c.args);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Help, FrontEnd, testing::ValuesIn(std::vector<Case>{
    Case{"NoArguments", {}, kRootHelp, "", 0},
    Case{"ShortHelpFlag", {"-h"}, kRootHelp, "", 0},
    Case{"LongHelpFlag", {"--help"}, kRootHelp, "", 0},
    Case{"HelpCommand", {"help"}, kRootHelp, "", 0},
    // -h takes "instance" as its value while resolving, then acts as the help flag.
    Case{"ShortHelpTakesInstanceAsValue", {"-h", "instance"}, kRootHelp, "", 0},
    Case{"LongHelpBeforeInstance", {"--help", "instance"}, kRootHelp, "", 0},
    Case{"EndOfFlagsBeforeCommands", {"--", "instance", "register"}, kRootHelp, "", 0},
    Case{"Instance", {"instance"}, kInstanceHelp, "", 0},
    Case{"InstanceShortHelp", {"instance", "-h"}, kInstanceHelp, "", 0},
    Case{"HelpInstance", {"help", "instance"}, kInstanceHelp, "", 0},
    Case{"HelpInstanceUnknownWord", {"help", "instance", "foo"}, kInstanceHelp, "", 0},
    Case{"InstanceUnknownWord", {"instance", "foo"}, kInstanceHelp, "", 0},
    Case{"InstanceMisspelledRegister", {"instance", "regster"}, kInstanceHelp, "", 0},
    Case{"InstanceUnknownWordThenRegister", {"instance", "foo", "register"}, kInstanceHelp, "", 0},
    Case{"InstanceHelpThenRegister", {"instance", "-h", "register"}, kInstanceHelp, "", 0},
    Case{"RegisterShortHelp", {"instance", "register", "-h"}, kRegisterHelp, "", 0},
    Case{"RegisterLongHelp", {"instance", "register", "--help"}, kRegisterHelp, "", 0},
    Case{"HelpInstanceRegister", {"help", "instance", "register"}, kRegisterHelp, "", 0},
    Case{"HelpHelp", {"help", "help"}, kHelpHelp, "", 0},
    Case{"HelpShortHelp", {"help", "-h"}, kHelpHelp, "", 0}}),
    testsupport::CaseNameField());

INSTANTIATE_TEST_SUITE_P(UnknownHelpTopic, FrontEnd, testing::ValuesIn(std::vector<Case>{
    Case{"OneWord", {"help", "foo"}, "", "Unknown help topic [`foo`]\n" + kRootUsageWithoutFlags, 0},
    Case{"TwoWords", {"help", "foo", "bar"}, "", "Unknown help topic [`foo` `bar`]\n" + kRootUsageWithoutFlags, 0},
    Case{"WordsThatNeedQuoting", {"help", "a`b", "x\ty", std::string("\x01\xff")}, "",
         "Unknown help topic [\"a`b\" `x\ty` \"\\x01\\xff\"]\n" + kRootUsageWithoutFlags, 0}}),
    testsupport::CaseNameField());

INSTANTIATE_TEST_SUITE_P(ResolutionErrors, FrontEnd, testing::ValuesIn(std::vector<Case>{
    Case{"UnknownCommand", {"foo"}, "", rootError("unknown command \"foo\" for \"hov\""), 1},
    Case{"UnknownCommandBeforeInstance", {"foo", "instance"}, "", rootError("unknown command \"foo\" for \"hov\""), 1},
    Case{"MisspelledInstance", {"instanse"}, "",
         rootError("unknown command \"instanse\" for \"hov\"\n\nDid you mean this?\n\tinstance\n"), 1},
    Case{"MisspelledInstanceThenRegister", {"instanse", "register"}, "",
         rootError("unknown command \"instanse\" for \"hov\"\n\nDid you mean this?\n\tinstance\n"), 1},
    Case{"CapitalisedInstance", {"Instance"}, "",
         rootError("unknown command \"Instance\" for \"hov\"\n\nDid you mean this?\n\tinstance\n"), 1},
    Case{"InstancePrefix", {"inst"}, "",
         rootError("unknown command \"inst\" for \"hov\"\n\nDid you mean this?\n\tinstance\n"), 1},
    Case{"CompletionPrefix", {"comp"}, "",
         rootError("unknown command \"comp\" for \"hov\"\n\nDid you mean this?\n\tcompletion\n"), 1},
    Case{"RegisterMisspelledAtRoot", {"regster"}, "", rootError("unknown command \"regster\" for \"hov\""), 1},
    Case{"RegisterAtRoot", {"register"}, "", rootError("unknown command \"register\" for \"hov\""), 1},
    Case{"HelpPrefix", {"hel"}, "", rootError("unknown command \"hel\" for \"hov\""), 1},
    Case{"LongHelpInstanceRegister", {"--help", "instance", "register"}, "",
         rootError("unknown command \"register\" for \"hov\""), 1},
    Case{"ShortHelpInstanceRegister", {"-h", "instance", "register"}, "", rootError("unknown command \"register\" for \"hov\""), 1}}),
    testsupport::CaseNameField());

INSTANTIATE_TEST_SUITE_P(ExecutionErrors, FrontEnd, testing::ValuesIn(std::vector<Case>{
    Case{"NoFlags", {"instance", "register"}, "",
         registerError("required flag(s) \"controller\", \"copies\", \"freq\", \"hostname\", \"tool\" not set"), 1},
    Case{"SomeFlagsMissing", {"instance", "register", "-H", "web1", "-C", "10.0.0.5"}, "",
         registerError("required flag(s) \"copies\", \"freq\", \"tool\" not set"), 1},
    Case{"HostnameTakesControllerFlagAsValue", {"instance", "register", "-H", "-C", "10.0.0.5"}, "",
         registerError("required flag(s) \"controller\", \"copies\", \"freq\", \"tool\" not set"), 1},
    Case{"HelpFalse", {"instance", "register", "--help=false"}, "",
         registerError("required flag(s) \"controller\", \"copies\", \"freq\", \"hostname\", \"tool\" not set"), 1},
    Case{"UnknownFlagBeforeHelp", {"instance", "register", "--bogus", "-h"}, "", registerError("unknown flag: --bogus"), 1},
    Case{"UnknownFlagAfterHelp", {"instance", "register", "-h", "--bogus"}, "", registerError("unknown flag: --bogus"), 1},
    Case{"UnknownFlagWithValue", {"instance", "register", "--bogus=1"}, "", registerError("unknown flag: --bogus"), 1},
    Case{"ThreeDashes", {"instance", "register", "---x"}, "", registerError("bad flag syntax: ---x"), 1},
    Case{"AssignmentWithoutName", {"instance", "register", "--=x"}, "", registerError("bad flag syntax: --=x"), 1},
    Case{"ShortFlagWithoutValue", {"instance", "register", "-H"}, "", registerError("flag needs an argument: 'H' in -H"), 1},
    Case{"LongFlagWithoutValue", {"instance", "register", "--hostname"}, "", registerError("flag needs an argument: --hostname"), 1},
    Case{"CountWithDigit", {"instance", "register", "-c3"}, "", registerError("unknown shorthand flag: '3' in -3"), 1},
    Case{"CountWithEquals", {"instance", "register", "-c="}, "", registerError("unknown shorthand flag: '=' in -="), 1},
    Case{"CountWithUnknownShorthand", {"instance", "register", "-cz"}, "", registerError("unknown shorthand flag: 'z' in -z"), 1},
    Case{"UnknownShorthandBeforeCount", {"instance", "register", "-zc"}, "", registerError("unknown shorthand flag: 'z' in -zc"), 1},
    Case{"CountFlagOnInstance", {"instance", "-c", "register"}, "",
         "Error: unknown shorthand flag: 'c' in -c\n" + kInstanceHelp.substr(kInstanceHelp.find("Usage:")) + "\n", 1},
    Case{"HelpNotABoolean", {"instance", "register", "--help=maybe"}, "",
         registerError("invalid argument \"maybe\" for \"-h, --help\" flag: parseBool: parsing \"maybe\": invalid syntax"), 1},
    Case{"ControllerOutOfRange", {"instance", "register", "-C", "10.0.0.300"}, "",
         registerError("invalid argument \"10.0.0.300\" for \"-C, --controller\" flag: failed to parse IP: \"10.0.0.300\""), 1},
    Case{"ControllerLeadingZero", {"instance", "register", "-C", "010.0.0.5"}, "",
         registerError("invalid argument \"010.0.0.5\" for \"-C, --controller\" flag: failed to parse IP: \"010.0.0.5\""), 1},
    Case{"ControllerWithZone", {"instance", "register", "--controller=fe80::1%eth0"}, "",
         registerError("invalid argument \"fe80::1%eth0\" for \"-C, --controller\" flag: failed to parse IP: \"fe80::1%eth0\""), 1},
    Case{"CopiesNotANumber", {"instance", "register", "--copies=abc"}, "",
         registerError("invalid argument \"abc\" for \"-c, --copies\" flag: parseInt: parsing \"abc\": invalid syntax"), 1},
    Case{"CopiesOutOfRange", {"instance", "register", "--copies=99999999999999999999"}, "",
         registerError("invalid argument \"99999999999999999999\" for \"-c, --copies\" flag: parseInt: parsing \"99999999999999999999\": value out of range"), 1},
    Case{"CopiesEmpty", {"instance", "register", "--copies="}, "",
         registerError("invalid argument \"\" for \"-c, --copies\" flag: parseInt: parsing \"\": invalid syntax"), 1},
    // Every required flag counts as present once assigned, whatever the value; the rest is missing.
    Case{"RequiredFlagsPresentWhateverTheValue", {"instance", "register", "--copies=0", "-H", "", "--controller="}, "",
         registerError("required flag(s) \"freq\", \"tool\" not set"), 1},
    // After "--" a flag word is positional and sets nothing.
    Case{"FlagsAfterEndOfFlags", {"instance", "register", "--", "-H", "web1"}, "",
         registerError("required flag(s) \"controller\", \"copies\", \"freq\", \"hostname\", \"tool\" not set"), 1}}),
    testsupport::CaseNameField());

}  // namespace
