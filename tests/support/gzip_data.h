// Compressed bodies for replies of the tests' servers.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

/// The bytes compressed as one gzip member.
std::string gzipped(std::string_view plain);

}  // namespace testsupport
