// Addresses as sorted texts, for tests that compare the answers of a name lookup, whose order
// the sources decide.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <algorithm>
#include <string>
#include <vector>

namespace testsupport {

/// "192.0.2.11", "2001:db8::11": each address's text, sorted.
inline std::vector<std::string> addressTexts(
    const std::vector<boost::asio::ip::address>& addresses) {
  std::vector<std::string> out;
  for (const auto& address : addresses) out.push_back(address.to_string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace testsupport
