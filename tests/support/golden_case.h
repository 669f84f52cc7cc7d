// Golden end-to-end cases: a command line of the program, the environment it runs in, and the
// exact bytes it must write on each stream with its exit status. A suite declares its table as
//   class FrontEnd : public testsupport::GoldenTable {};
//   TEST_P(FrontEnd, WritesExactStreamsAndStatus) { testsupport::expectGolden(GetParam()); }
// and instantiates it with its rows, named by their `name` (test_names.h: CaseNameField).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "run_program.h"

namespace testsupport {

struct GoldenCase {
  std::string name;
  std::vector<std::string> args;  // without the program's name
  std::string out;
  std::string err;
  int status = 0;
  /// Variables set (or, with no value, removed) for this run only.
  std::map<std::string, std::optional<std::string>> env = {};
};

inline void PrintTo(const GoldenCase& c, std::ostream* os) {
  *os << "hov";
  for (const std::string& arg : c.args) *os << " '" << arg << "'";
}

/// Runs the program with the case's words and environment; both streams and the status must be
/// the case's, byte for byte.
inline void expectGolden(const GoldenCase& c) {
  ProgramOptions options;
  options.env = c.env;
  const ProgramResult result = runProgram(hovBinary(), c.args, options);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.status, c.status);
}

class GoldenTable : public ::testing::TestWithParam<GoldenCase> {};

}  // namespace testsupport
