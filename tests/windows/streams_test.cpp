// hov.exe's standard streams are binary: the bytes the program writes are the bytes that arrive,
// with single line feeds; on a real console the UTF-8 banner shows whatever the code page.
#include <gtest/gtest.h>

#include <regex>

#include "registration.h"
#include "wine.h"

namespace {

using namespace std::string_literals;
using testsupport::reply;
using testsupport::runAgainst;

TEST(Streams, ReplyBodiesArriveByteForByte) {
  HOV_REQUIRE_WINE();
  const std::string a = "127.0.81.20";
  // Text mode would add a CR before each LF, and stop or drop at Ctrl-Z.
  const std::string instanceBody = "two\nlines\n";
  const std::string policyBody = "crlf\r\nstays\r\nctrl-z \x1a nul \0 high \xff end"s;
  testsupport::Outcome got =
      runAgainst(a, {{reply(200, "OK", instanceBody)}, {reply(200, "OK", policyBody)}},
                 testsupport::registerArgs(a));
  EXPECT_EQ(got.run.status, 0) << got.run.err;
  EXPECT_EQ(got.run.out, instanceBody + policyBody);
  EXPECT_EQ(got.run.err, "");
}

TEST(Streams, LogLineAndErrorReportsHaveSingleLineFeeds) {
  HOV_REQUIRE_WINE();
  const std::string a = "127.0.81.21";
  testsupport::Outcome got =
      runAgainst(a, {{reply(404, "Not Found", "Not found\n")}}, testsupport::registerArgs(a));
  EXPECT_EQ(got.run.status, 1);
  // The body's own line feed ends the message; the log line adds none.
  EXPECT_TRUE(testsupport::isFatalLogLine(
      got.run.err, "Response failed with status code: 404 and\nbody: Not found\n\n"))
      << got.run.err;
  EXPECT_EQ(got.run.err.find('\r'), std::string::npos);

  testsupport::ProgramResult usage = testsupport::runHov({"instance", "register", "--bogus"});
  EXPECT_EQ(usage.status, 1);
  EXPECT_EQ(usage.err.rfind("Error: unknown flag: --bogus\nUsage:\n", 0), 0u) << usage.err;
  EXPECT_EQ(usage.err.find('\r'), std::string::npos);
}

// What a terminal shows: the console's own line ends and cursor controls taken out.
std::string screenText(const std::string& terminal) {
  static const std::regex controls("\x1b\\[[0-9;?]*[A-Za-z]|\r| +(?=\n)");
  return std::regex_replace(terminal, controls, "");
}

// On a console the program writes UTF-16, which the console shows whatever its code page;
// UTF-8 bytes written as they are would show as "Γûê" under code page 437.
TEST(Streams, BannerShowsOnAConsoleWhateverItsCodePage) {
  HOV_REQUIRE_WINE();
  const std::string script = testsupport::findOnPath("script");
  for (const char* codepage : {"437", "1252", "65001"}) {
    SCOPED_TRACE(codepage);
    // script(1) gives the run a terminal, which Wine turns into the program's console.
    const std::string command = "wine '" + wine::launcher("launcher.exe") + "' --codepage " +
                                codepage + " '" + wine::programWindowsPath() + "'";
    testsupport::ProgramResult run =
        testsupport::runProgram(script, {"-qec", command, "/dev/null"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(
        screenText(run.out).find("██╗  ██╗ █████╗ ██╗  ██╗\n"
                                 "██║  ██║██╔══██╗██║  ██║\n"
                                 "███████║██║  ██║██║  ██║   -- Backup and Recovery Management\n"
                                 "██╔══██║██║  ██║╚██╗██╔╝\n"
                                 "██║  ██║╚█████╔╝ ╚███╔╝\n"
                                 "╚═╝  ╚═╝ ╚════╝   ╚══╝\n"),
        std::string::npos)
        << run.out;
  }
}

}  // namespace
