// Arguments reach hov.exe as one UTF-16 command line; every word must arrive in the requests as
// the user's UTF-8 bytes, whatever the system's ANSI code page can show.
#include <gtest/gtest.h>

#include "registration.h"
#include "wine.h"

namespace {

using testsupport::reply;
using testsupport::runAgainst;

TEST(Arguments, HostNameArrivesAsUtf8FromTheUtf16CommandLine) {
  HOV_REQUIRE_WINE();
  const std::string a = "127.0.81.10";
  struct Case {
    std::string hostname;
    std::string escaped;
  } cases[] = {
      {"é", "%C3%A9"},                       // in the ANSI code page, two bytes in UTF-8
      {"ж", "%D0%B6"},                       // outside the ANSI code page
      {"😀", "%F0%9F%98%80"},                 // a surrogate pair in UTF-16
      {"web 01", "web+01"},                  // a blank inside one word
      {"say \"hi\"", "say+%22hi%22"},        // quotes inside a word
      {"back\\slash\\", "back%5Cslash%5C"},  // backslashes, one before the closing quote
      {"", ""},                              // an empty word is still a word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostname);
    testsupport::Outcome got = runAgainst(
        a, {{reply(200, "OK", "")}, {reply(200, "OK", "")}},
        {"instance", "register", "-H", c.hostname, "-C", a, "-t", "tar", "-c", "-f", "x"});
    EXPECT_EQ(got.run.status, 0) << got.run.err;
    ASSERT_EQ(got.requests.size(), 2u) << got.run.err;
    EXPECT_EQ(got.requests[0].target, "/instance/?hostname=" + c.escaped);
    EXPECT_EQ(got.requests[1].body, "copies=1&freq=x&hostname=" + c.escaped + "&tool=tar");
  }
}

// The command-line layer sees the same words: an unknown command is quoted back as typed.
TEST(Arguments, UnknownCommandIsQuotedBackAsTyped) {
  HOV_REQUIRE_WINE();
  testsupport::ProgramResult run = testsupport::runHov({"ünknown"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("Error: unknown command \"ünknown\" for \"hov\"\n", 0), 0u) << run.err;
}

}  // namespace
