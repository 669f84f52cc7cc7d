// The resolver settings as hov reads them, and what it hands c-ares. The input is a name, a
// HOSTALIASES file, a hosts file, a resolv.conf and a RES_OPTIONS value, separated by NUL bytes.
//
// Checks, besides the sanitizers:
// - the timeout and attempts read from resolv.conf and RES_OPTIONS lie within their ranges, and
//   a RES_OPTIONS word written after the rest is the one that counts;
// - an alias found for a name is one word of the aliases text, and only a name of one label has
//   one;
// - differential against c-ares reading the aliases itself, as it did before hov read them: the
//   name looked up with hov's alias and c-ares told not to read HOSTALIASES gives what c-ares
//   gives reading the same file itself, status and addresses, from the same hosts file (which
//   c-ares reads in both, as it reads /etc/hosts once hov has checked it).
#include <ares.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "http/connect/host_aliases.h"
#include "http/connect/resolver_options.h"
#include "http/url/host.h"
#include "nul_split.h"
#include "text/quote.h"

namespace {

[[noreturn]] void fail(const std::string& message, std::string_view input) {
  std::fprintf(stderr, "fuzz check failed: %s\ninput: %s\n", message.c_str(),
               text::quote(input).c_str());
  std::abort();
}

void checkOptions(const std::string& conf, const std::string& environment, std::string_view input) {
  const http::ResolverOptions options = http::readResolverOptions(conf, environment);
  if (options.timeout < std::chrono::seconds(1) || options.timeout > std::chrono::seconds(30))
    fail("a timeout out of its range", input);
  if (options.attempts < 1 || options.attempts > 5) fail("attempts out of their range", input);
  const http::ResolverOptions last =
      http::readResolverOptions(conf, environment + " timeout:7 attempts:3");
  if (last.timeout != std::chrono::seconds(7) || last.attempts != 3)
    fail("the last RES_OPTIONS word does not count", input);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

void checkAlias(const std::optional<std::string>& alias, const std::string& aliases,
                const std::string& name, std::string_view input) {
  if (!alias) return;
  if (name.find('.') != std::string::npos) fail("an alias for a name with a dot", input);
  if (alias->empty()) fail("an empty alias", input);
  for (char c : *alias)
    if (isBlank(c) || c == '\n' || c == '\0') fail("an alias of more than one word", input);
  if (aliases.find(*alias) == std::string::npos) fail("an alias not in the text", input);
}

// The files c-ares reads, in a folder of this process; c-ares finds the hosts file through
// CARES_HOSTS and the aliases through HOSTALIASES.
struct Files {
  std::string aliases, hosts, emptyConf;
};

const Files& files() {
  // Never destroyed: the clean-up at exit still needs the paths.
  static const Files& made = *[] {
    char folder[] = "/tmp/fuzz_resolver_XXXXXX";
    if (::mkdtemp(folder) == nullptr) std::abort();
    auto* f = new Files{std::string(folder) + "/aliases", std::string(folder) + "/hosts",
                        std::string(folder) + "/resolv.conf"};
    ::setenv("HOSTALIASES", f->aliases.c_str(), 1);
    ::setenv("CARES_HOSTS", f->hosts.c_str(), 1);
    if (std::FILE* conf = std::fopen(f->emptyConf.c_str(), "w")) std::fclose(conf);
    ares_library_init(ARES_LIB_INIT_ALL);
    std::atexit([] {
      for (const std::string* path : {&files().aliases, &files().hosts, &files().emptyConf})
        std::remove(path->c_str());
      std::remove(files().hosts.substr(0, files().hosts.rfind('/')).c_str());
    });
    return f;
  }();
  return made;
}

void writeFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

struct Answer {
  bool done = false;
  int status = 0;
  std::vector<std::string> addresses;
};

void collect(void* argument, int status, int, ares_addrinfo* result) {
  auto& answer = *static_cast<Answer*>(argument);
  answer.done = true;
  answer.status = status;
  if (!result) return;
  for (const ares_addrinfo_node* node = result->nodes; node; node = node->ai_next) {
    const auto* bytes = node->ai_family == AF_INET
                            ? reinterpret_cast<const char*>(
                                  &reinterpret_cast<const sockaddr_in*>(node->ai_addr)->sin_addr)
                            : reinterpret_cast<const char*>(
                                  &reinterpret_cast<const sockaddr_in6*>(node->ai_addr)->sin6_addr);
    answer.addresses.emplace_back(bytes, node->ai_family == AF_INET ? 4 : 16);
  }
  ares_freeaddrinfo(result);
}

// The hosts file lookup of `name`, c-ares reading HOSTALIASES itself or told not to.
Answer lookUpInFiles(const std::string& name, bool readsAliases) {
  ares_options options{};
  char lookups[] = "f";
  options.lookups = lookups;
  std::string conf = files().emptyConf;
  options.resolvconf_path = conf.data();
  options.flags = readsAliases ? 0 : ARES_FLAG_NOALIASES;
  ares_channel channel = nullptr;
  Answer answer;
  if (ares_init_options(&channel, &options,
                        ARES_OPT_LOOKUPS | ARES_OPT_RESOLVCONF | ARES_OPT_FLAGS) != ARES_SUCCESS)
    std::abort();
  ares_addrinfo_hints hints{};
  hints.ai_flags = ARES_AI_ENVHOSTS;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  ares_getaddrinfo(channel, name.c_str(), nullptr, &hints, collect, &answer);
  ares_destroy(channel);  // calls back what is still asked
  return answer;
}

void checkAgainstCares(const std::string& name, const std::string& aliases,
                       const std::string& hosts, std::string_view input) {
  std::string cause;
  if (http::readHostKind(name, cause) != http::HostKind::Name) return;  // hov looks up no other
  writeFile(files().aliases, aliases);
  writeFile(files().hosts, hosts);
  const Answer before = lookUpInFiles(name, true);
  const Answer now = lookUpInFiles(http::findHostAlias(aliases, name).value_or(name), false);
  if (!before.done || !now.done) fail("a lookup in files did not end", input);
  if (before.status != now.status || before.addresses != now.addresses)
    fail("c-ares reading the aliases itself finds otherwise (status " +
             std::to_string(before.status) + " against " + std::to_string(now.status) + ")",
         input);
}

}  // namespace

// c-ares 1.18 keeps the name it looks up when it answers a numeric one without asking (an alias
// "192.0.2.7" or "localhost", before hov read the aliases as after): a few bytes a lookup, which
// the leak check is told to pass over.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcares.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The reference must read the files at all, or the differential proves nothing.
  writeFile(files().aliases, "al known.test\n");
  writeFile(files().hosts, "192.0.2.1 known.test\n");
  const Answer answer = lookUpInFiles("al", true);
  if (answer.status != ARES_SUCCESS || answer.addresses.size() != 1)
    fail("c-ares does not read the test's aliases and hosts files", "");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts = fuzz::splitOnNul(data, size);
  parts.resize(5);
  const std::string &name = parts[0], &aliases = parts[1], &hosts = parts[2], &conf = parts[3],
                    &environment = parts[4];
  checkOptions(conf, environment, input);
  checkAlias(http::findHostAlias(aliases, name), aliases, name, input);
  checkAgainstCares(name, aliases, hosts, input);
  return 0;
}
