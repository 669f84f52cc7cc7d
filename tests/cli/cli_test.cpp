// The front end seen from outside: help texts, usage blocks and error reports, byte for byte.
#include <gtest/gtest.h>

#include "golden_case.h"
#include "test_names.h"

namespace {

// Opens the root help only; usage blocks and error reports go without it. The first line holds a
// single space, which the exact comparison needs.
const std::string kBanner =
    " \n"
    "██╗  ██╗ █████╗ ██╗  ██╗\n"
    "██║  ██║██╔══██╗██║  ██║\n"
    "███████║██║  ██║██║  ██║   -- Backup and Recovery Management\n"
    "██╔══██║██║  ██║╚██╗██╔╝\n"
    "██║  ██║╚█████╔╝ ╚███╔╝ \n"
    "╚═╝  ╚═╝ ╚════╝   ╚══╝\n"
    "\n";

// Shared by the root help and the shorter usage block, so a new root command is added here once.
// It ends right after the last command; whatever follows brings its own blank line.
const std::string kRootCommands =
    "Usage:\n"
    "  hov [command]\n"
    "\n"
    "Available Commands:\n"
    "  completion  Generate the autocompletion script for the specified shell\n"
    "  help        Help about any command\n"
    "  instance    Perform actions on specific instances.\n";

// Joined from the two strings above when the program starts. Globals of one source file are
// initialised in order of definition, so moving this above its parts would read strings that are
// not yet constructed.
const std::string kRootHelp =
    kBanner + kRootCommands +
    "\n"
    "Flags:\n"
    "  -h, --help   help for hov\n"
    "\n"
    "Use \"hov [command] --help\" for more information about a command.\n";

// What follows an unknown help topic: the command list and the closing hint, with neither banner
// nor flags.
const std::string kRootUsageWithoutFlags =
    kRootCommands + "\nUse \"hov [command] --help\" for more information about a command.\n";

// Also the expected answer when a word after "instance" names no subcommand, so those cases see
// this text rather than an error.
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

// Ends in a single line break. The help text uses it as it stands, while registerError appends one
// more to leave a blank line after the block.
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

// The description is the same sentence that the instance help lists beside "register"; a change of
// wording has to be made in both strings.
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

// Errors of the register command repeat its whole usage block. For "unknown flag: --bogus" the
// result is the line "Error: unknown flag: --bogus", the usage and a closing blank line.
std::string registerError(const std::string& text) {
  return "Error: " + text + "\n" + kRegisterUsage + "\n";
}

// Errors found at the root point to the help instead of printing usage. A text that ends in its
// own line break, like the "Did you mean this?" suggestion, thereby gets a blank line before the
// "Run" hint.
std::string rootError(const std::string& text) {
  return "Error: " + text + "\nRun 'hov --help' for usage.\n";
}

using Case = testsupport::GoldenCase;

// Adds nothing to the table fixture but a suite name of its own; TEST_P and the instantiations
// below are tied together by this class name.
class FrontEnd : public testsupport::GoldenTable {};

// The only test body for all the tables below: each row becomes one test, so a new case needs a
// row and no code.
TEST_P(FrontEnd, WritesExactStreamsAndStatus) { testsupport::expectGolden(GetParam()); }

// A row gives the case name, the arguments, the expected standard output, the expected standard
// error and the exit status. Here everything goes to standard output with status 0, even for
// unknown words below "instance". GoogleTest requires the names within one instantiation to be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Help, FrontEnd,
    testing::ValuesIn(std::vector<Case>{
        Case{"NoArguments", {}, kRootHelp, "", 0}, Case{"ShortHelpFlag", {"-h"}, kRootHelp, "", 0},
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
        Case{"InstanceUnknownWordThenRegister",
             {"instance", "foo", "register"},
             kInstanceHelp,
             "",
             0},
        Case{"InstanceHelpThenRegister", {"instance", "-h", "register"}, kInstanceHelp, "", 0},
        Case{"RegisterShortHelp", {"instance", "register", "-h"}, kRegisterHelp, "", 0},
        Case{"RegisterLongHelp", {"instance", "register", "--help"}, kRegisterHelp, "", 0},
        Case{"HelpInstanceRegister", {"help", "instance", "register"}, kRegisterHelp, "", 0},
        Case{"HelpHelp", {"help", "help"}, kHelpHelp, "", 0},
        Case{"HelpShortHelp", {"help", "-h"}, kHelpHelp, "", 0}}),
    testsupport::CaseNameField());

// An unknown topic is reported on standard error, yet the status stays 0. Each word is shown in
// backquotes, and a tab is kept raw inside them; a word that itself holds a backquote, or bytes
// such as 0x01 and 0xff, is put in double quotes, with those bytes written out as the text
// \x01\xff.
INSTANTIATE_TEST_SUITE_P(UnknownHelpTopic, FrontEnd,
                         testing::ValuesIn(std::vector<Case>{
                             Case{"OneWord",
                                  {"help", "foo"},
                                  "",
                                  "Unknown help topic [`foo`]\n" + kRootUsageWithoutFlags,
                                  0},
                             Case{"TwoWords",
                                  {"help", "foo", "bar"},
                                  "",
                                  "Unknown help topic [`foo` `bar`]\n" + kRootUsageWithoutFlags,
                                  0},
                             Case{"WordsThatNeedQuoting",
                                  {"help", "a`b", "x\ty", std::string("\x01\xff")},
                                  "",
                                  "Unknown help topic [\"a`b\" `x\ty` \"\\x01\\xff\"]\n" +
                                      kRootUsageWithoutFlags,
                                  0}}),
                         testsupport::CaseNameField());

// One row per kind of failure; their cases are the unit tables' (resolve_test.cpp,
// parse_test.cpp, execute_test.cpp, report_test.cpp).
INSTANTIATE_TEST_SUITE_P(
    ResolutionErrors, FrontEnd,
    testing::ValuesIn(std::vector<Case>{
        Case{"UnknownCommand", {"foo"}, "", rootError("unknown command \"foo\" for \"hov\""), 1},
        Case{"MisspelledInstance",
             {"instanse"},
             "",
             rootError(
                 "unknown command \"instanse\" for \"hov\"\n\nDid you mean this?\n\tinstance\n"),
             1},
        // No command has its help flag while the words are resolved: -h takes "instance" as its
        // value, and "register" names no command of the root.
        Case{"ShortHelpInstanceRegister",
             {"-h", "instance", "register"},
             "",
             rootError("unknown command \"register\" for \"hov\""),
             1}}),
    testsupport::CaseNameField());

// Missing flags are reported together in one message, in the order of the usage block, and not one
// per run.
const std::string kAllMissing =
    "required flag(s) \"controller\", \"copies\", \"freq\", \"hostname\", \"tool\" not set";

// These commands resolve to "register" and fail afterwards, so the report carries that command's
// usage, unlike the root errors above, and the status is 1.
INSTANTIATE_TEST_SUITE_P(
    ExecutionErrors, FrontEnd,
    testing::ValuesIn(std::vector<Case>{
        Case{"NoFlags", {"instance", "register"}, "", registerError(kAllMissing), 1},
        // A parse error wins over the help flag.
        Case{"UnknownFlagAfterHelp",
             {"instance", "register", "-h", "--bogus"},
             "",
             registerError("unknown flag: --bogus"),
             1}}),
    testsupport::CaseNameField());

}  // namespace
