// The files a name lookup reads because a setting or the system names them, each made every
// kind a path can name: the lookup reads a regular file within its bound (through a symbolic
// link too) and goes on without anything else, which the trace says in one line.
#include "http/trace/trace_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "address_texts.h"
#include "fake_dns.h"
#include "scoped_variable.h"

namespace http {
namespace {

using Clock = std::chrono::steady_clock;
using testsupport::FakeDns;
const auto texts = testsupport::addressTexts;
using testsupport::ScopedVariable;

// What a path can name in place of a file.
enum class Kind { Good, Link, Missing, Folder, Fifo, DevZero, OverBound };

struct FileCase {
  const char* what;
  Kind kind;
  std::string problem;  // empty: the file is read
};

const FileCase kFileCases[] = {
    {"a good file", Kind::Good, ""},
    {"a symbolic link to a good file", Kind::Link, ""},
    {"a missing file", Kind::Missing, "no such file or directory"},
    {"a folder", Kind::Folder, "not a regular file"},
    {"a FIFO", Kind::Fifo, "not a regular file"},
    {"/dev/zero", Kind::DevZero, "not a regular file"},
    {"a file over the bound", Kind::OverBound, "larger than 1 MiB"},
};

// Makes the path of a case in a scratch folder of its own, the good file holding `text`.
class ScratchFile {
 public:
  ScratchFile(Kind kind, const std::string& text) {
    folder_ = ::testing::TempDir() + "trace_names_test_XXXXXX";
    if (::mkdtemp(folder_.data()) == nullptr) ADD_FAILURE() << "no scratch folder";
    const std::string good = folder_ + "/good";
    std::ofstream(good) << text;
    path_ = folder_ + "/named";
    switch (kind) {
      case Kind::Good: path_ = good; break;
      case Kind::Link: std::filesystem::create_symlink(good, path_); break;
      case Kind::Missing: break;
      case Kind::Folder: std::filesystem::create_directory(path_); break;
      case Kind::Fifo: EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0); break;
      case Kind::DevZero: path_ = "/dev/zero"; break;
      case Kind::OverBound:
        // The good text first, then comment lines past the bound.
        std::ofstream(path_) << text << std::string(1024 * 1024, '#') << '\n';
        break;
    }
  }
  ~ScratchFile() { std::filesystem::remove_all(folder_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

struct Looked {
  NameLookup found;
  std::vector<std::string> lines;
};

Looked lookUpTraced(std::string_view name, ResolverSettings settings) {
  Looked looked;
  const Trace trace(1, [&](std::string_view line) { looked.lines.emplace_back(line); });
  settings.skipped = [&](const SkippedResolverFile& file) {
    traceSkippedResolverFile(trace, file);
  };
  looked.found = lookUpName(name, Clock::now() + std::chrono::seconds(20), settings);
  return looked;
}

// HOSTALIASES names the file: used, "ctl" is looked up as its alias both.test; left out, as
// itself, which the name server knows too.
TEST(ResolverFiles, TheHostAliasesFileIsReadOnlyWhenARegularFileWithinItsBound) {
  FakeDns dns({{"both.test", {{"192.0.2.11"}, {"2001:db8::11"}}}, {"ctl", {{"192.0.2.99"}, {}}}});
  ASSERT_FALSE(dns.address().empty());
  const std::string conf = ::testing::TempDir() + "trace_names_test_empty.conf";
  std::ofstream(conf) << "";
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.what);
    const ScratchFile file(c.kind, "ctl both.test\n");
    const ScopedVariable set("HOSTALIASES", file.path());
    const Looked looked = lookUpTraced("ctl", {dns.address(), conf});
    EXPECT_EQ(looked.found.cause, "");
    if (c.problem.empty()) {
      EXPECT_EQ(texts(looked.found.addresses),
                (std::vector<std::string>{"192.0.2.11", "2001:db8::11"}));
      EXPECT_EQ(looked.lines, std::vector<std::string>{});
    } else {
      EXPECT_EQ(texts(looked.found.addresses), std::vector<std::string>{"192.0.2.99"});
      EXPECT_EQ(looked.lines, std::vector<std::string>{"hov: lookup ctl: skipped " + file.path() +
                                                       " (HOSTALIASES): " + c.problem + "\n"});
    }
  }
  std::remove(conf.c_str());
}

// The resolv.conf: used, its search list finds "both" as both.test; left out, the lookup goes on
// with c-ares's defaults, as on a system without one, and "both" is no name.
TEST(ResolverFiles, ResolvConfIsReadOnlyWhenARegularFileWithinItsBound) {
  FakeDns dns({{"both.test", {{"192.0.2.11"}, {"2001:db8::11"}}}});
  ASSERT_FALSE(dns.address().empty());
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.what);
    const ScratchFile file(c.kind, "search test\n");
    const Looked looked = lookUpTraced("both", {dns.address(), file.path()});
    if (c.problem.empty()) {
      EXPECT_EQ(looked.found.cause, "");
      EXPECT_EQ(texts(looked.found.addresses),
                (std::vector<std::string>{"192.0.2.11", "2001:db8::11"}));
      EXPECT_EQ(looked.lines, std::vector<std::string>{});
    } else {
      EXPECT_EQ(looked.found.cause, "lookup both: no such host");
      EXPECT_EQ(looked.lines, std::vector<std::string>{"hov: lookup both: skipped " + file.path() +
                                                       ": " + c.problem + "\n"});
    }
  }
}

// A path from a setting reaches the trace escaped; names with a dot never read the aliases.
TEST(ResolverFiles, TheTraceEscapesThePathAndOnlyNamesOfOneLabelReadTheAliases) {
  std::vector<std::string> lines;
  const Trace trace(1, [&](std::string_view line) { lines.emplace_back(line); });
  traceSkippedResolverFile(trace, {"ctl", "/tmp/\x1b[2Jx", "HOSTALIASES", "no such file"});
  traceSkippedResolverFile(Trace(), {"ctl", "/dev/zero", "HOSTALIASES", "not a regular file"});
  EXPECT_EQ(lines,
            std::vector<std::string>{
                "hov: lookup ctl: skipped \"/tmp/\\x1b[2Jx\" (HOSTALIASES): no such file\n"});

  FakeDns dns({{"both.test", {{"192.0.2.11"}, {}}}});
  ASSERT_FALSE(dns.address().empty());
  const std::string conf = ::testing::TempDir() + "trace_names_test_empty.conf";
  std::ofstream(conf) << "";
  const ScopedVariable set("HOSTALIASES", "/dev/zero");
  const Looked looked = lookUpTraced("both.test", {dns.address(), conf});
  std::remove(conf.c_str());
  EXPECT_EQ(texts(looked.found.addresses), std::vector<std::string>{"192.0.2.11"});
  EXPECT_EQ(looked.lines, std::vector<std::string>{});
}

}  // namespace
}  // namespace http
