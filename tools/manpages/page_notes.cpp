#include "page_notes.h"

#include "cli/completion/answer.h"

namespace manpages {

namespace {

std::string rootName(const cli::CommandNode& command) {
  const cli::CommandNode* node = &command;
  while (node->parent) node = node->parent;
  return std::string(node->name());
}

bool isRegistration(const cli::CommandNode& command) {
  return command.path() == rootName(command) + " instance register";
}

// The completion command and its shell subcommands: their scripts ask the program for answers,
// and these variables shape the answers.
bool isCompletion(const cli::CommandNode& command) {
  const std::string completion = rootName(command) + " completion";
  const std::string path = command.path();
  return path == completion || path.rfind(completion + " ", 0) == 0;
}

std::vector<Entry> proxyVariables() {
  return {
      {"HTTP_PROXY, http_proxy",
       "The proxy for http URLs: HTTP_PROXY, or http_proxy when that is unset or empty. Credentials "
       "in the setting are sent to the proxy with the basic scheme and never printed."},
      {"HTTPS_PROXY, https_proxy", "The proxy for https URLs, which are reached only through a redirect."},
      {"NO_PROXY, no_proxy",
       "Destinations reached directly, separated by commas: host names or domain suffixes, IP "
       "addresses, each optionally followed by a colon and a port, address ranges in prefix "
       "notation, or * for every destination. localhost and loopback addresses are never reached "
       "through a proxy."},
      {"REQUEST_METHOD",
       "When it is set and not empty, as it is for a CGI script, an http proxy setting is refused "
       "and the exchange fails."},
      {"SSL_CERT_FILE",
       "On Linux, a bundle of trusted roots for https redirects, used instead of the first bundle "
       "found among the well-known locations of the Linux distributions."},
      {"SSL_CERT_DIR",
       "On Linux, folders of hashed certificates (separated by colons) used instead of "
       "/etc/ssl/certs and /etc/pki/tls/certs."},
  };
}

std::vector<Entry> completionVariables(std::string_view program) {
  const std::string layer(cli::kLayerEnvironmentPrefix);
  return {
      {cli::programEnvironmentName(program, "COMPLETION_DESCRIPTIONS"),
       "A false value (0, f, F, false, FALSE, False) leaves the descriptions out of the "
       "completion answers; any other value keeps them."},
      {layer + "_COMPLETION_DESCRIPTIONS",
       "The same for every program built on the command-line layer; read only when " +
           cli::programEnvironmentName(program, "COMPLETION_DESCRIPTIONS") + " is unset or empty."},
      {cli::programEnvironmentName(program, "ACTIVE_HELP"),
       "Exactly 0: hint lines (ActiveHelp) are left out of the completion answers."},
      {layer + "_ACTIVE_HELP",
       "Exactly 0: hint lines are left out for every program built on the command-line layer, "
       "whatever " + cli::programEnvironmentName(program, "ACTIVE_HELP") + " holds."},
      {"BASH_COMP_DEBUG_FILE",
       "A file to which the completion scripts and the program append debug traces."},
  };
}

}  // namespace

std::vector<Entry> environmentOf(const cli::CommandNode& command) {
  if (isRegistration(command)) return proxyVariables();
  if (isCompletion(command)) return completionVariables(rootName(command));
  return {};
}

std::vector<Entry> exitStatusesOf(const cli::CommandNode& command) {
  const std::string wrongLine =
      "The command line was wrong: an unknown command or flag, a bad value or a missing required "
      "flag.";
  if (isRegistration(command)) {
    return {{"0", "Both exchanges succeeded, or help was shown."},
            {"1", wrongLine + " Or an exchange failed, or the controller answered with a status "
                              "above 299; one time-stamped line on standard error says why."}};
  }
  if (isCompletion(command) && command.runnable()) {
    return {{"0", "The script was written, or help was shown."},
            {"1", wrongLine + " Or the script could not be written."}};
  }
  if (command.parent && command.use.rfind("help", 0) == 0) {
    return {{"0", "Help was shown, also for an unknown topic."}, {"1", wrongLine}};
  }
  return {{"0", "Help was shown."}, {"1", wrongLine}};
}

}  // namespace manpages
