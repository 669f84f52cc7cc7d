// Looking up the addresses of a DNS name within a deadline. Each system has its own
// implementation file: on Linux hov asks /etc/hosts and then the DNS servers of
// /etc/resolv.conf itself (resolver_posix.cpp), so that the static program never loads the C
// library's name-service modules; on Windows it asks the system's resolver in a way that can be
// given up (resolver_windows.cpp). Nothing of either runs before the first name is looked up.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace http {

struct NameLookup {
  /// In the order the sources gave them; empty on failure.
  std::vector<boost::asio::ip::address> addresses;
  /// On failure: "lookup proxy.corp: no such host", "lookup proxy.corp: no answer from the name
  /// servers", "lookup proxy.corp: temporary failure in name resolution", ...
  std::string cause;
  /// The deadline passed before an answer came; the cause is then "lookup <name>: i/o timeout".
  bool timedOut = false;
};

/// A file the lookup would have read and went on without (Linux only).
struct SkippedResolverFile {
  std::string name;          ///< the name looked up
  std::string path;          ///< the file
  std::string_view setting;  ///< the setting that named it ("HOSTALIASES"); empty: the system
  std::string problem;       ///< why: "not a regular file", "larger than 1 MiB", ...
};

/// Where names are looked up. The defaults are the system's; tests name their own DNS server.
struct ResolverSettings {
  /// "127.0.0.1:5353,[::1]:5353": these DNS servers in place of /etc/resolv.conf's, and no
  /// hosts file (Linux only).
  std::string nameServers;
  /// Where the name servers, the search list and the options are read (Linux only).
  std::string resolvConf = "/etc/resolv.conf";
  /// Told each file that was not read; may be empty.
  std::function<void(const SkippedResolverFile&)> skipped = {};
};

/// The addresses of `name` (a DNS name as readHostKind reads it), IPv4 and IPv6, found by
/// `deadline`.
NameLookup lookUpName(std::string_view name, std::chrono::steady_clock::time_point deadline,
                      const ResolverSettings& settings = {});

}  // namespace http
