#include "commands/register.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/policy_form.h"
#include "commands/run_settings.h"
#include "cli/invocation.h"
#include "http/client.h"
#include "platform/console.h"
#include "platform/memory.h"
#include "text/ip_address.h"
#include "text/quote.h"
#include "text/unicode.h"

namespace commands {

namespace {

constexpr std::string_view kFormContentType = "application/x-www-form-urlencoded";

// The error line shows this much of a failed reply's body: any error page in full, and never
// the megabytes a server may send (the client takes bodies up to 16 MiB).
constexpr std::size_t kShownBodyBytes = 64 * 1024;

// The message of a reply with a status above 299. The body is the server's text on the
// administrator's terminal: what a terminal would act on is shown escaped. Past the first
// 64 KiB (never cutting a character in two), the message says how many bytes it left out.
std::string failedReplyMessage(const http::Reply& reply) {
  const std::string_view body = reply.body;
  const std::string_view shown = body.substr(0, text::utf8PrefixLength(body, kShownBodyBytes));
  std::string message = "Response failed with status code: " + std::to_string(reply.status) +
                        " and\nbody: " + text::escapeForTerminal(shown);
  if (shown.size() < body.size()) message += text::leftOutText(body.size() - shown.size(), "byte");
  message += '\n';
  return message;
}

// The failure that ends the run when the exchange failed or the controller refused it;
// otherwise writes the reply body out unchanged and returns none. A failed write to standard
// output cannot be acted on.
std::optional<cli::Failure> reportReply(const http::PostResult& res) {
  if (!res.reply) return cli::fatalError(res.error);
  const http::Reply& reply = *res.reply;
  // Standard output, the program's data, gets bodies as they came.
  if (reply.status > 299) return cli::fatalError(failedReplyMessage(reply));
  platform::writeStdout(reply.body);
  return std::nullopt;
}

// Registers the instance with the controller, then gives it its backup policy. Both exchanges
// go through one client, so the second can reuse the first one's connection; the environment
// may ask it to make failed requests again, to end by a time limit, and to trace its steps.
// Positional arguments are accepted and ignored; a failed exchange ends the run with its log
// line.
std::optional<cli::Failure> registerInstance(const cli::Invocation& invocation) {
  // Only the exchanges hold large blocks (reply heads and bodies); help and completion runs never
  // ask the allocator for this.
  platform::returnLargeBlocksWhenFreed();
  // The command defines these five flags itself: a getter can fail here only by a fault of
  // the program. An empty --controller value holds no address, which is no fault: the
  // exchange with the host "<nil>" fails and reports it.
  const cli::FlagValues& flags = invocation.flags;
  const auto hostnameFlag = cli::getString(flags, "hostname");
  const auto controllerFlag = cli::getIp(flags, "controller");
  const auto toolFlag = cli::getString(flags, "tool");
  const auto copiesFlag = cli::getCount(flags, "copies");
  const auto freqFlag = cli::getString(flags, "freq");
  if (auto fault = cli::firstFault(hostnameFlag, controllerFlag, toolFlag, copiesFlag, freqFlag))
    return fault;
  const std::string& hostname = hostnameFlag.value;
  const std::optional<cli::IpAddress>& controller = controllerFlag.value;
  const std::string& tool = toolFlag.value;
  const std::int64_t copies = copiesFlag.value;
  const std::string& freq = freqFlag.value;

  const auto started = std::chrono::steady_clock::now();
  const RunSettingsRead settings = readRunSettings(platform::processEnvironment());
  if (!settings.error.empty()) return cli::fatalError(settings.error);

  const std::string address = text::formatIp(controller);
  const std::string addInstanceUrl = "http://" + address + ":8000/instance/";
  const std::string addInstanceUrlWithParams =
      addInstanceUrl + "?hostname=" + queryEscape(hostname);
  const std::string addPolicyURL = "http://" + address + ":8000/policy/";

  http::ClientOptions options = clientOptions(
      settings.settings, started, [](std::string_view line) { platform::writeStderr(line); });
  options.trace.lines(traceOpening(settings.settings));
  http::Client client(std::move(options));
  if (auto failure =
          reportReply(client.post(addInstanceUrlWithParams, kFormContentType, std::nullopt)))
    return failure;

  const std::string policy = policyForm(hostname, tool, freq, copies);
  return reportReply(client.post(addPolicyURL, kFormContentType, policy));
}

}  // namespace

cli::CommandNode registerCmd() {
  cli::CommandNode command;
  command.use = "register";
  command.shortDescription =
      "Register an instance with a controller and assign its initial backup policy.";
  command.action = registerInstance;
  using cli::FlagKind;
  cli::defineFlag(command, "hostname", 'H', FlagKind::String, "Hostname of the server instance.");
  cli::defineFlag(command, "controller", 'C', FlagKind::Ip, "IPV4 of the central server.");
  cli::defineFlag(command, "tool", 't', FlagKind::String, "Backup tool.");
  cli::defineFlag(command, "copies", 'c', FlagKind::Count, "Number of copies to hold.");
  cli::defineFlag(command, "freq", 'f', FlagKind::String, "Cron interval for backups.");
  for (const char* name : {"hostname", "controller", "tool", "copies", "freq"})
    cli::markRequired(command, name);
  return command;
}

}  // namespace commands
