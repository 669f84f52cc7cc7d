#include "network_namespace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include "hov_run.h"

namespace e2e {

namespace {

constexpr const char* kMarker = "HOV_E2E_NETWORK_NAMESPACE";

std::string selfPath() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// Why namespaces cannot be used here, or nothing when they can. Probed once per process.
const std::optional<std::string>& unavailableReason() {
  static const std::optional<std::string> reason = []() -> std::optional<std::string> {
    try {
      testsupport::ProgramResult probe = testsupport::runProgram(
          findOnPath("unshare"), {"-n", "--", findOnPath("ip"), "link", "set", "lo", "up"});
      if (probe.status != 0) return "unshare -n with ip failed: " + probe.err;
    } catch (const std::exception& error) {
      return std::string(error.what());
    }
    return std::nullopt;
  }();
  return reason;
}

}  // namespace

bool insideNetworkNamespace() {
  const char* marker = std::getenv(kMarker);
  if (marker == nullptr || std::string(marker) != "1") return false;
  static const bool ready = [] {
    const std::vector<std::vector<std::string>> commands = {
        {"link", "set", "lo", "up"},
        {"addr", "add", "192.0.2.10/24", "dev", "lo"},
        {"-6", "addr", "add", "2001:db8::1/64", "dev", "lo", "nodad"},
    };
    for (const auto& command : commands) {
      testsupport::ProgramResult result = testsupport::runProgram(findOnPath("ip"), command);
      if (result.status != 0) {
        ADD_FAILURE() << "namespace set-up failed: " << result.err;
        return false;
      }
    }
    return true;
  }();
  return ready;
}

void runCurrentTestInNetworkNamespace() {
  if (const auto& reason = unavailableReason()) {
    GTEST_SKIP() << "needs a network namespace, unavailable here: " << *reason;
  }
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  testsupport::ProgramOptions options;
  options.env[kMarker] = "1";
  options.limit = std::chrono::seconds(120);
  testsupport::ProgramResult inner =
      testsupport::runProgram(findOnPath("unshare"), {"-n", "--", selfPath(), filter}, options);
  if (inner.out.find("[  SKIPPED ] 1 test") != std::string::npos) {
    GTEST_SKIP() << "skipped inside the namespace:\n" << inner.out;
  }
  EXPECT_EQ(inner.status, 0) << "inside the namespace:\n" << inner.out << inner.err;
  EXPECT_NE(inner.out.find("[  PASSED  ] 1 test"), std::string::npos)
      << "inside the namespace:\n" << inner.out << inner.err;
}

}  // namespace e2e
