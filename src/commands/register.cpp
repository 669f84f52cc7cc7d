#include "commands/register.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/controller_form.h"
#include "commands/fatal_log.h"
#include "commands/instance.h"
#include "commands/run_settings.h"
#include "cli/ip_value.h"
#include "http/client.h"
#include "platform/console.h"

namespace commands {

namespace {

constexpr std::string_view kFormContentType = "application/x-www-form-urlencoded";

// Ends the run when the exchange failed or the controller refused it; otherwise writes the
// reply body out unchanged. A failed write to standard output cannot be acted on.
void reportReply(const http::PostResult& res) {
  if (!res.reply) fatal(res.error);
  const http::Reply& reply = *res.reply;
  if (reply.status > 299) {
    fatal("Response failed with status code: " + std::to_string(reply.status) + " and\nbody: " +
          reply.body + "\n");
  }
  platform::writeStdout(reply.body);
}

// Registers the instance with the controller, then gives it its backup policy. Both exchanges
// go through one client, so the second can reuse the first one's connection; the environment
// may ask it to make failed requests again, to end by a time limit, and to trace its steps.
// Positional arguments are accepted and ignored; a failed exchange ends the process.
cli::Error registerInstance(cli::CommandNode& command, const std::vector<std::string>&) {
  // All five flags are required, so they were given; the getters' errors (an empty
  // --controller value holds no address) are no reason to stop: the exchange reports it.
  std::string hostname = cli::getString(command, "hostname").first;
  std::optional<cli::IpAddress> controller = cli::getIp(command, "controller").first;
  std::string tool = cli::getString(command, "tool").first;
  std::int64_t copies = cli::getCount(command, "copies").first;
  std::string freq = cli::getString(command, "freq").first;

  const auto started = std::chrono::steady_clock::now();
  const RunSettingsRead settings = readRunSettings(platform::processEnvironment());
  if (!settings.error.empty()) fatal(settings.error);
  if (settings.settings.debug > 0) platform::writeStderr(traceOpening(settings.settings));

  const std::string address = cli::formatIp(controller);
  const std::string addInstanceUrl = "http://" + address + ":8000/instance/";
  const std::string addInstanceUrlWithParams = addInstanceUrl + "?hostname=" + queryEscape(hostname);
  const std::string addPolicyURL = "http://" + address + ":8000/policy/";

  http::Client client(clientOptions(settings.settings, started, [](std::string_view line) {
    platform::writeStderr(line);
  }));
  reportReply(client.post(addInstanceUrlWithParams, kFormContentType, std::nullopt));

  const std::string policy = policyForm(hostname, tool, freq, copies);
  reportReply(client.post(addPolicyURL, kFormContentType, policy));
  return std::nullopt;
}

}  // namespace

cli::CommandNode& registerCmd() {
  static cli::CommandNode command = [] {
    cli::CommandNode node;
    node.use = "register";
    node.shortDescription =
        "Register an instance with a controller and assign its initial backup policy.";
    node.action = registerInstance;
    return node;
  }();
  return command;
}

void initRegisterCmd() {
  cli::CommandNode& command = registerCmd();
  cli::addChild(instanceCmd(), command);
  using cli::FlagKind;
  cli::defineFlag(command, "hostname", 'H', FlagKind::String, "Hostname of the server instance.");
  cli::defineFlag(command, "controller", 'C', FlagKind::Ip, "IPV4 of the central server.");
  cli::defineFlag(command, "tool", 't', FlagKind::String, "Backup tool.");
  cli::defineFlag(command, "copies", 'c', FlagKind::Count, "Number of copies to hold.");
  cli::defineFlag(command, "freq", 'f', FlagKind::String, "Cron interval for backups.");
  for (const char* name : {"hostname", "controller", "tool", "copies", "freq"})
    cli::markRequired(command, name);
}

}  // namespace commands
