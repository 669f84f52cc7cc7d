// Standard streams that fail: output closed, a reader that went away (the `| head -c 1` case),
// a full device, error output closed. Writes fail quietly, the run goes on to its normal end and
// status, and no SIGPIPE ever ends it.
#include <gtest/gtest.h>
#include <signal.h>

#include "registration.h"

namespace hostile {
namespace {

using namespace testsupport;

ProgramResult runHovWith(const std::vector<std::string>& args, Output output,
                         bool stderrClosed = false) {
  ProgramOptions options;
  options.output = output;
  options.errorClosed = stderrClosed;
  ProgramResult run = runHov(args, {}, options);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.signal, 0) << "ended by signal " << run.signal;
  return run;
}

const char* describe(Output output) {
  switch (output) {
    case Output::Closed: return "standard output closed";
    case Output::FullDevice: return "standard output on /dev/full";
    case Output::PipeReaderGone: return "reader of standard output gone";
    case Output::PipeReadOneByte: return "reader gone after one byte";
    case Output::Captured: return "standard output captured";
  }
  return "";
}

constexpr Output kFailingOutputs[] = {Output::Closed, Output::FullDevice, Output::PipeReaderGone,
                                      Output::PipeReadOneByte};

// The harness itself: a program that does not guard against SIGPIPE dies of it here, so the
// tests below would see it.
TEST(Streams, ChildrenStartWithSigpipeAtItsDefault) {
  ProgramOptions options;
  options.output = Output::PipeReaderGone;
  const ProgramResult run = testsupport::runProgram("/usr/bin/yes", {}, options);
  EXPECT_EQ(run.signal, SIGPIPE);
}

TEST(Streams, HelpAndCompletionAnswersEndNormally) {
  const struct {
    std::vector<std::string> args;
  } cases[] = {{{"--help"}},
               {{}},
               {{"help", "instance"}},
               {{"instance"}},
               {{"__complete", "instance", "register", "--"}},
               {{"__complete", ""}}};
  for (const Output output : kFailingOutputs) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(describe(output)) + ": " + (c.args.empty() ? "" : c.args[0]));
      const ProgramResult run = runHovWith(c.args, output);
      EXPECT_EQ(run.status, 0);
      if (c.args.empty() || c.args[0] != "__complete") {
        EXPECT_EQ(run.err, "");
      }
    }
  }
}

// A script that cannot be written is the completion command's error (status 1, reported).
// (A reader that takes one byte may leave the whole script in the pipe's buffer.)
TEST(Streams, UnwritableCompletionScriptIsAnError) {
  for (const Output output : {Output::Closed, Output::FullDevice, Output::PipeReaderGone}) {
    SCOPED_TRACE(describe(output));
    const ProgramResult run = runHovWith({"completion", "bash"}, output);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.substr(0, 7), "Error: ") << run.err;
  }
}

TEST(Streams, ClosedStandardErrorKeepsTheStatus) {
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--help"}, 0},
      {{"bogus"}, 1},
      {{"instance", "register", "-H", "web1"}, 1},
      {{"instance", "register", "--bogus"}, 1},
      {{"__complete", "instance", ""}, 0},
      {{"instance", "register", "-H", "h", "--controller=", "-t", "t", "-c", "-f", "f"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " ... " + c.args.back());
    EXPECT_EQ(runHovWith(c.args, Output::PipeReadOneByte, true).status, c.status);
    EXPECT_EQ(runHovWith(c.args, Output::Closed, true).status, c.status);
  }
}

// Registration with an output that fails: both exchanges still happen, once each, and the
// status is the one the replies decide.
TEST(Streams, RegistrationGoesOnWhenOutputFails) {
  const std::string bigBody(1 << 20, 'b');  // far more than a pipe holds
  const std::string a = loopback(220);
  for (const Output output : kFailingOutputs) {
    SCOPED_TRACE(describe(output));
    FakeController controller(a, kControllerPort, [&](Peer& peer) {
      while (const std::optional<Request> request = peer.readRequest())
        if (!peer.send(reply(200, "OK", request->target == "/policy/" ? "policy ok\n" : bigBody)))
          return;
    });
    ASSERT_EQ(controller.error(), "");
    const ProgramResult run = runHovWith(registerArgs(a), output);
    const std::vector<Request> requests = controller.finish();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(countRequests(requests, "/instance/"), 1);
    EXPECT_EQ(countRequests(requests, "/policy/"), 1);
    if (output == Output::PipeReadOneByte) {
      EXPECT_EQ(run.out, "b");
    }
  }
}

// A failed policy exchange still ends with status 1, whether or not the log line and the
// instance reply can be written.
TEST(Streams, FailedRegistrationKeepsItsStatus) {
  const std::string a = loopback(221);
  for (const bool stderrClosed : {false, true}) {
    for (const Output output : kFailingOutputs) {
      SCOPED_TRACE(std::string(describe(output)) + (stderrClosed ? ", standard error closed" : ""));
      FakeController controller(a, kControllerPort, [](Peer& peer) {
        while (const std::optional<Request> request = peer.readRequest()) {
          const bool policy = request->target == "/policy/";
          if (!peer.send(policy ? reply(500, "Internal Server Error", "no\n")
                                : reply(200, "OK", "ok\n")))
            return;
        }
      });
      ASSERT_EQ(controller.error(), "");
      const ProgramResult run = runHovWith(registerArgs(a), output, stderrClosed);
      EXPECT_EQ(countRequests(controller.finish(), "/policy/"), 1);
      EXPECT_EQ(run.status, 1);
      if (!stderrClosed) {
        EXPECT_TRUE(
            isFatalLogLine(run.err, "Response failed with status code: 500 and\nbody: no\n\n"));
      }
    }
  }
}

}  // namespace
}  // namespace hostile
