// An environment of the test's own, for the code that reads its settings through
// platform::Environment: just the variables the test names.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/environment.h"

namespace testsupport {

/// An environment that holds just these variables.
inline platform::Environment fakeEnvironment(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](const std::string& name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

}  // namespace testsupport
