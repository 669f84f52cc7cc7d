// The `ip` and `count` (and `bool`) value readers of the command line, held against plain
// second readings of the same rules (reference_readers.h) and against their own writers.
//
// Input: the value text. Its first 16 bytes also serve as an address, its first 8 as a count.
//
// Checks: the `ip` value (an ip flag given the text) agrees with the reference reader; formatIp
// agrees with the reference writer and the value of formatIp(x) is x for every address; parseInt64
// agrees with the reference reader on the value and on the error text; the decimal text of a count
// reads back as the same count; parseBool accepts exactly its twelve words.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "cli/number_value.h"
#include "cli/parse.h"
#include "text/ip_address.h"
#include "text/quote.h"
#include "reference_readers.h"

namespace {

[[noreturn]] void fail(const std::string& message, std::string_view input) {
  std::fprintf(stderr, "fuzz check failed: %s\ninput: %s\n", message.c_str(),
               text::quote(input).c_str());
  std::abort();
}

// The address an ip flag holds once given the text; none when the text was refused (or empty,
// which the flag accepts without an address).
std::optional<cli::IpAddress> addressValue(std::string_view text) {
  cli::FlagValue flag;
  flag.definition.name = "controller";
  flag.definition.kind = cli::FlagKind::Ip;
  if (cli::assignFlag(flag, text)) return std::nullopt;
  return flag.ip;
}

void checkAddressText(std::string_view text) {
  if (addressValue(text) != fuzz::referenceParseIp(text))
    fail("the ip value disagrees with the reference reader", text);
}

void checkAddress(const cli::IpAddress& address, std::string_view input) {
  const std::string written = text::formatIp(address);
  if (written != fuzz::referenceFormatIp(address))
    fail("formatIp wrote " + written + ", the reference " + fuzz::referenceFormatIp(address),
         input);
  if (addressValue(written) != address)
    fail("the ip value of formatIp(x) is not x for " + written, input);
}

void checkInteger(std::string_view text) {
  std::int64_t value = 0;
  const cli::Error error = cli::parseInt64(text, value);
  const fuzz::ReferenceInteger expected = fuzz::referenceParseInt(text);
  const std::string prefix = "parseInt: parsing " + text::quote(text) + ": ";
  switch (expected.result) {
    case fuzz::ReferenceInteger::Result::Ok:
      if (error) fail("parseInt64 refused a well-formed integer: " + *error, text);
      if (value != expected.value)
        fail("parseInt64 read " + std::to_string(value) + ", the reference " +
                 std::to_string(expected.value),
             text);
      break;
    case fuzz::ReferenceInteger::Result::Syntax:
      if (error != prefix + "invalid syntax")
        fail("expected invalid syntax, got " + error.value_or("no error"), text);
      break;
    case fuzz::ReferenceInteger::Result::Range:
      if (error != prefix + "value out of range")
        fail("expected value out of range, got " + error.value_or("no error"), text);
      break;
  }
}

void checkCountText(std::int64_t count, std::string_view input) {
  std::int64_t back = 0;
  const cli::Error error = cli::parseInt64(std::to_string(count), back);
  if (error || back != count)
    fail("the decimal text of " + std::to_string(count) + " does not read back", input);
}

void checkBool(std::string_view text) {
  static constexpr std::string_view kTrue[] = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::string_view kFalse[] = {"0", "f", "F", "FALSE", "false", "False"};
  std::optional<bool> expected;
  for (std::string_view word : kTrue)
    if (text == word) expected = true;
  for (std::string_view word : kFalse)
    if (text == word) expected = false;
  bool value = false;
  const cli::Error error = cli::parseBool(text, value);
  if (expected.has_value() == error.has_value() || (expected && value != *expected))
    fail("parseBool disagrees with its word list", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkAddressText(text);
  if (const std::optional<cli::IpAddress> read = addressValue(text)) checkAddress(*read, text);
  if (size >= 16) {
    cli::IpAddress address{};
    std::memcpy(address.data(), data, 16);
    checkAddress(address, text);
  }
  checkInteger(text);
  if (size >= 8) {
    std::int64_t count = 0;
    std::memcpy(&count, data, 8);
    checkCountText(count, text);
  }
  checkBool(text);
  return 0;
}
