#include "cmd/register.h"

#include "cmd/instance.h"

namespace cmd {

namespace {

// The registration action. Filled in by the controller client.
cmdline::Error registerInstance(cmdline::CommandNode&, const std::vector<std::string>&) {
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
