// Started by the Windows shell (a parent whose executable is named exactly explorer.exe), the
// program shows a notice, waits five seconds and fails, whatever the arguments; started by any
// other parent it runs as usual.
#include <gtest/gtest.h>

#include <chrono>

#include "registration.h"
#include "test_names.h"
#include "wine.h"

namespace {

const std::string kNotice =
    "This is a command line tool.\n\nYou need to open cmd.exe and run it from there.\n";

struct Arguments {
  std::string name;
  std::vector<std::string> words;
};

void PrintTo(const Arguments& arguments, std::ostream* os) { *os << arguments.name; }

class StartedFromExplorer : public testing::TestWithParam<Arguments> {};

TEST_P(StartedFromExplorer, ShowsTheNoticeWaitsAndFails) {
  HOV_REQUIRE_WINE();
  const auto start = std::chrono::steady_clock::now();
  testsupport::ProgramResult run =
      testsupport::runHov(GetParam().words, wine::startedBy(wine::launcher("explorer.exe")));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, kNotice);
  // The wait is part of what the user sees: the window stays open long enough to read.
  EXPECT_GE(waited, std::chrono::milliseconds(4500));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, StartedFromExplorer,
    testing::Values(Arguments{"None", {}}, Arguments{"Help", {"--help"}},
                    Arguments{"CompletionRequest", {"__complete", ""}},
                    Arguments{"Register",
                              testsupport::registerArgs("127.0.81.30")}),  // nothing listens there
    testsupport::CaseNameField());

TEST(LaunchCheck, OtherParentsLetTheProgramRun) {
  HOV_REQUIRE_WINE();
  // The comparison is exact: a different name or letter case is not the shell.
  for (const char* parent : {"launcher.exe", "Explorer.exe", "EXPLORER.EXE"}) {
    SCOPED_TRACE(parent);
    const auto startedBy = wine::startedBy(wine::launcher(parent));
    testsupport::ProgramResult help = testsupport::runHov({"--help"}, startedBy);
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out.rfind(" \n██╗  ██╗", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
  }
  // The launcher hands the program's exit status back, so the status 1 above is the program's.
  testsupport::ProgramResult failed =
      testsupport::runHov({"bogus"}, wine::startedBy(wine::launcher("launcher.exe")));
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err.rfind("Error: unknown command \"bogus\" for \"hov\"\n", 0), 0u)
      << failed.err;
}

}  // namespace
