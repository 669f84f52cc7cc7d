// The command-line layer under arbitrary word lists: resolution, parsing, execution, help and
// completion answers, on a tree shaped like the program's. The registration action is replaced
// by a recorder, so nothing is sent anywhere.
//
// Input: the words, separated by NUL bytes ("instance\0register\0-H\0web1").
//
// Checks, besides the sanitizers:
// - the recorder runs only when all five required flags were given, and the getters agree with
//   the flags (an ip flag yields an error exactly when it holds no address);
// - a run that fails fails with a command-line error, wrote nothing to standard output, and
//   standard error holds its report and nothing else;
// - a second run of the same words on a fresh tree gives the same outcome and output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture.h"
#include "cli/command.h"
#include "cli/invocation.h"
#include "cli/report.h"
#include "cli/run.h"
#include "cli/test_tree.h"
#include "nul_split.h"
#include "text/ip_address.h"

namespace {

constexpr const char* kRequired[] = {"hostname", "controller", "tool", "copies", "freq"};

// What the stand-in of the registration action saw.
struct Recording {
  bool ran = false;
  std::string values;  // the five flag values and the positional words, for comparing runs
};

Recording recording;

std::optional<cli::Failure> recordRegistration(const cli::Invocation& invocation) {
  const cli::FlagValues& flags = invocation.flags;
  for (const char* name : kRequired) {
    const cli::FlagValue* flag = flags.find(name);
    if (flag == nullptr || !flag->changed)
      fuzz::fail(std::string("the action ran without the required flag ") + name);
  }
  const auto controller = cli::getIp(flags, "controller");
  if (controller.fault || controller.value.has_value() == controller.error.has_value())
    fuzz::fail("the address getter's error does not match whether an address is held");
  if (controller.value && text::readIp(text::formatIp(*controller.value)) != controller.value)
    fuzz::fail("the controller address does not survive its own text form");
  const auto copies = cli::getCount(flags, "copies");
  if (copies.error || flags.find("copies")->valueText() != std::to_string(copies.value))
    fuzz::fail("the count getter disagrees with the flag's text form");

  recording.ran = true;
  for (const char* name : kRequired) recording.values += flags.find(name)->valueText() + '\0';
  for (const std::string& word : invocation.positional) recording.values += word + '\0';
  return std::nullopt;
}

struct Outcome {
  std::optional<cli::Failure> failure;
  // The report of the failure, written while its tree still stands: a failure names commands of
  // the tree it came from.
  std::string report;
  fuzz::Captured streams;
  Recording recording;
};

Outcome runOnce(const std::vector<std::string>& words) {
  Outcome outcome;
  recording = {};
  {
    // root, instance and register with the program's five flags and the layer's commands,
    // built afresh for every run, with the recorder as register's action.
    cli::CommandTree tree = cli::testing::testCommandTree(recordRegistration);
    cli::addLayerCommands(tree);
    outcome.streams = fuzz::captureStreams([&] {
      outcome.failure = cli::run(tree, words);
      if (outcome.failure) cli::report(*outcome.failure);
    });
    if (outcome.failure) outcome.report = cli::reportText(*outcome.failure, "");
  }
  outcome.recording = recording;
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::keepSanitizerReportsVisible();
  // The answers of completion requests read these; a fuzz run must not depend on the caller's.
  for (const char* name : {"BASH_COMP_DEBUG_FILE", "HOV_COMPLETION_DESCRIPTIONS", "HOV_ACTIVE_HELP",
                           "CMDLINE_COMPLETION_DESCRIPTIONS", "CMDLINE_ACTIVE_HELP"})
    ::unsetenv(name);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> words = fuzz::splitOnNul(data, size);
  const Outcome first = runOnce(words);

  if (first.failure) {
    using Kind = cli::Failure::Kind;
    if (first.failure->kind != Kind::Usage && first.failure->kind != Kind::UnknownCommand)
      fuzz::fail("a run failed otherwise than by a command-line error: " + first.failure->text);
    if (!first.streams.out.empty()) fuzz::fail("an error run wrote to standard output");
    if (first.streams.err != first.report)
      fuzz::fail("standard error holds other than the report: " + first.streams.err);
    if (first.recording.ran) fuzz::fail("the action ran although the run failed");
  }

  const Outcome second = runOnce(words);
  const auto text = [](const Outcome& outcome) {
    return outcome.failure ? std::optional(outcome.failure->text) : std::nullopt;
  };
  if (text(second) != text(first) || second.streams.out != first.streams.out ||
      second.streams.err != first.streams.err || second.recording.ran != first.recording.ran ||
      second.recording.values != first.recording.values)
    fuzz::fail("a second run of the same words on a fresh tree came out differently");
  return 0;
}
