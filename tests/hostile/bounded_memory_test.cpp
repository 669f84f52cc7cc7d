// The worst replies a controller can send within the client's limits (the kit's catalogue,
// worst_replies.h, which the benchmark serves too): a failed reply whose small gzip body
// inflates to the body limit, heads of millions of tiny fields, fields and reason phrases as long
// as a head may be, hundreds of thousands of interim replies, a redirect to a Location of
// megabytes. Each run ends as the program's rules say, with its standard error
// small, and the program's peak resident memory under 32 MiB, with the trace and without.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "registration.h"
#include "worst_replies.h"

namespace hostile {
namespace {

using namespace testsupport;

using worst::kMiB;
constexpr long kPeakLimitKiB = 32 * 1024;
const std::string kEllipsis = "\xe2\x80\xa6";

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

struct Measured {
  ProgramResult run;
  long peakKiB = 0;  // of hov
};

// Registers against a controller that answers every request with `reply`, and measures hov's
// peak memory from a process of its own (peak_memory).
Measured runMeasured(const std::string& address, const std::string& reply, const char* debug) {
  Measured measured;
  FakeController controller(address, kControllerPort, Script{{reply}, {reply}});
  if (!controller.error().empty()) {
    ADD_FAILURE() << controller.error();
    return measured;
  }
  const std::string report = ::testing::TempDir() + "hov_peak." + std::to_string(::getpid());
  ProgramOptions options;
  options.launcher = {PEAK_MEMORY, report};
  measured.run = runHov(registerArgs(address), {{"HOV_DEBUG", debug}}, options);
  controller.finish();
  std::ifstream figure(report);
  EXPECT_TRUE(figure >> measured.peakKiB) << "no figure from peak_memory";
  std::remove(report.c_str());
  EXPECT_FALSE(measured.run.timedOut);
  EXPECT_EQ(measured.run.signal, 0);
  return measured;
}

std::string okReply(std::string_view headFields) {
  return "HTTP/1.1 200 OK\r\n" + std::string(headFields) + "Content-Length: 3\r\n\r\nok\n";
}

// A worst reply, sent to every request, and how the run ends.
struct WorstReply {
  const char* name;
  const std::string& reply;
  const char* debug;   // HOV_DEBUG
  std::string fatal;   // the fatal line's message; empty when the run succeeds
  std::string traced;  // a part of the trace
};

// Runs the case: hov's peak memory under 32 MiB, its standard error small, and the run ends as
// the case says.
void expectBoundedRun(const std::string& address, const WorstReply& c) {
  const Measured got = runMeasured(address, c.reply, c.debug);
  EXPECT_LT(got.peakKiB, kPeakLimitKiB);
  EXPECT_LT(got.run.err.size(), kMiB) << "what the run wrote on standard error is bounded";
  if (c.fatal.empty()) {
    EXPECT_EQ(got.run.status, 0) << got.run.err.substr(0, 1000);
    EXPECT_EQ(got.run.out, "ok\nok\n");
  } else {
    EXPECT_EQ(got.run.status, 1);
    EXPECT_EQ(got.run.out, "");
    // After the trace, if any, the fatal line.
    const std::string& err = got.run.err;
    const std::size_t lastTrace = err.rfind("\nhov: ");
    const std::string fatalLine =
        lastTrace == std::string::npos ? err : err.substr(err.find('\n', lastTrace + 1) + 1);
    EXPECT_TRUE(isFatalLogLine(fatalLine, c.fatal)) << fatalLine.substr(0, 1000);
  }
  EXPECT_NE(got.run.err.find(c.traced), std::string::npos) << got.run.err.substr(0, 3000);
}

TEST(BoundedMemory, WorstRepliesWithinTheLimits) {
  // The failed body's 16 KB of gzip inflate to one byte short of the body limit, every byte one
  // the error line escapes: it shows the first 64 KiB.
  const std::string failedBody = worst::reply("error-gzip");
  const std::string failedMessage =
      "Response failed with status code: 500 and\nbody: " + repeated("\\x01", 64 * 1024) +
      kEllipsis + " (" + std::to_string(worst::kEscapedSize - 64 * 1024) + " more bytes)\n";
  // Just under the head limit: tiny fields, or one long field, or one long reason phrase.
  const std::string manyFields = worst::reply("fields");
  const std::string longField = worst::reply("long-field");
  const std::string longReason = worst::reply("long-reason");
  const std::string manyInterim = worst::reply("interim");
  const std::string fieldsInterim = worst::reply("interim-fields");
  const std::string longLocation = worst::reply("long-location");

  const std::string a = loopback(230);
  const WorstReply cases[] = {
      {"a failed body inflating to the limit", failedBody, "0", failedMessage, ""},
      {"a failed body inflating to the limit, traced", failedBody, "2", failedMessage,
       "hov: < body (16777215 bytes, the first 2048): \"" + repeated("\\x01", 2048) + "\"\n"},
      {"millions of tiny fields", manyFields, "0", "", ""},
      {"millions of tiny fields, traced", manyFields, "2", "",
       "hov: < a: \nhov: < " + kEllipsis + " (" + std::to_string(worst::kTinyFields + 1 - 100) +
           " more fields)\nhov: < body (3 bytes): \"ok\\n\"\n"},
      {"one field as long as a head, traced", longField, "2", "",
       "hov: < X-Long: \"" + repeated("\\xff", 1024) + "\"" + kEllipsis + " (" +
           std::to_string(worst::kLongSize - 1024) + " more bytes)\n"},
      {"a reason phrase as long as a head, traced", longReason, "1", "",
       "hov: < 200 \"" + repeated("\\xff", 1024) + "\"" + kEllipsis + " (" +
           std::to_string(worst::kLongSize - 1024) + " more bytes) in "},
      {"hundreds of thousands of interim replies, traced", manyInterim, "2", "", ""},
      {"interim replies of many fields, traced", fieldsInterim, "2", "", ""},
      {"a Location of megabytes, traced", longLocation, "2",
       "Post \"" + instanceUrl(a) + "\": Location header exceeds 64 KiB", ""},
  };
  for (const WorstReply& c : cases) {
    SCOPED_TRACE(c.name);
    expectBoundedRun(a, c);
  }
}

}  // namespace
}  // namespace hostile
