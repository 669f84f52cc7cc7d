#include "cmd/register.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/controller_form.h"
#include "cmd/fatal_log.h"
#include "cmd/instance.h"
#include "cmdline/ip_value.h"
#include "http/client.h"
#include "platform/console.h"

namespace cmd {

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
// go through one client, so the second can reuse the first one's connection. Positional
// arguments are accepted and ignored; a failed exchange ends the process.
cmdline::Error registerInstance(cmdline::CommandNode& command, const std::vector<std::string>&) {
  // All five flags are required, so they were given; the getters' errors (an empty
  // --controller value holds no address) are no reason to stop: the exchange reports it.
  std::string hostname = cmdline::getString(command, "hostname").first;
  std::optional<cmdline::IpAddress> controller = cmdline::getIp(command, "controller").first;
  std::string tool = cmdline::getString(command, "tool").first;
  std::int64_t copies = cmdline::getCount(command, "copies").first;
  std::string freq = cmdline::getString(command, "freq").first;

  const std::string address = cmdline::formatIp(controller);
  const std::string addInstanceUrl = "http://" + address + ":8000/instance/";
  const std::string addInstanceUrlWithParams = addInstanceUrl + "?hostname=" + queryEscape(hostname);
  const std::string addPolicyURL = "http://" + address + ":8000/policy/";

  http::Client client;
  reportReply(client.post(addInstanceUrlWithParams, kFormContentType, std::nullopt));

  const std::string policy = policyForm(hostname, tool, freq, copies);
  reportReply(client.post(addPolicyURL, kFormContentType, policy));
  return std::nullopt;
}

}  // namespace

cmdline::CommandNode& registerCmd() {
  static cmdline::CommandNode command = [] {
    cmdline::CommandNode node;
    node.use = "register";
    node.shortDescription =
        "Register an instance with a controller and assign its initial backup policy.";
    node.action = registerInstance;
    return node;
  }();
  return command;
}

void initRegisterCmd() {
  cmdline::CommandNode& command = registerCmd();
  cmdline::addChild(instanceCmd(), command);
  using cmdline::FlagKind;
  cmdline::defineFlag(command, "hostname", 'H', FlagKind::String, "Hostname of the server instance.");
  cmdline::defineFlag(command, "controller", 'C', FlagKind::Ip, "IPV4 of the central server.");
  cmdline::defineFlag(command, "tool", 't', FlagKind::String, "Backup tool.");
  cmdline::defineFlag(command, "copies", 'c', FlagKind::Count, "Number of copies to hold.");
  cmdline::defineFlag(command, "freq", 'f', FlagKind::String, "Cron interval for backups.");
  for (const char* name : {"hostname", "controller", "tool", "copies", "freq"})
    cmdline::markRequired(command, name);
}

}  // namespace cmd
