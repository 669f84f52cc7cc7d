// The skip policy of the test kit, as the shell kit (kit.sh) keeps it: a test that cannot run here
// is skipped with the reason; on CI (CI=true), where every test must run, it fails with the
// reason instead. Only a test that this run did not set up skips on CI too (HOV_NOT_ASKED). No
// test calls GTEST_SKIP itself (the kit's table, kit_test.sh, checks it).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace testsupport {

/// Whether the tests run on CI, where every test must run: CI=true.
inline bool onCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace testsupport

// In a test body: ends the test as skipped with the reason (a string), or on CI as failed.
#define HOV_SKIP(reason)                                                          \
  if (const std::string hovSkipReason = (reason); ::testsupport::onCi())          \
    GTEST_FAIL() << "CI=true, where every test must run, but: " << hovSkipReason; \
  else GTEST_SKIP() << hovSkipReason

// In a test body: ends a test that this run did not set up (one that a runner such as
// tests/windows/run.sh sets up) as skipped, on CI too.
#define HOV_NOT_ASKED(reason) GTEST_SKIP() << (reason)
