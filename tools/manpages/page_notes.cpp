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

// The run's own settings, then the proxy settings of the HTTP exchanges.
std::vector<Entry> registrationVariables() {
  return {
      {"HOV_RETRY_MAX_TIME",
       "Make a failed request again for up to this long, counted from the first request. A "
       "duration: seconds as a decimal number (90, 2.5) or a number with the unit s, m or h (90s, "
       "2m, 1h). A request is made again only when the controller provably did not act on it: the "
       "connection to it or to the proxy could not be made (refused, unreachable, name not "
       "resolved, connect time-out), or it answered 429 or 503. Never for other statuses, never "
       "when the request was written and no complete reply came back, never for certificate "
       "failures. Each wait is random, between 0 and a cap that starts at 1 s and doubles with "
       "each retry up to 30 s, added to the reply's Retry-After (seconds or an HTTP date) when it "
       "has one. An exchange that succeeded is not repeated. When the next attempt "
       "could not start within this time, the last failure is reported as it is without retries. "
       "Unset: no request is made again."},
      {"HOV_MAX_TIME",
       "The whole run, every exchange, redirect, retry and wait included, ends within this "
       "duration (written as for HOV_RETRY_MAX_TIME, above 0). When it passes, the run ends with "
       "the time-stamped line, whose cause is \"no answer within HOV_MAX_TIME (30s)\" for a limit "
       "of 30 seconds, and exit status 1. Unset: no limit beyond 30 seconds to open each "
       "connection."},
      {"HOV_DEBUG",
       "1 traces each step on standard error, each line starting with \"hov: \": the program's "
       "version and system first, then the proxy chosen or not and why, the address connected to "
       "and the time it took, each request line, each status with its time, each redirect, each "
       "retry with its reason and wait. 2 adds the header fields and the first 2 KiB of each "
       "body. Credentials of a proxy setting and the values of Authorization and "
       "Proxy-Authorization fields are shown as ***; text from the controller is escaped. 0 or "
       "unset: no trace."},
  };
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
  if (isRegistration(command)) {
    std::vector<Entry> variables = registrationVariables();
    for (Entry& entry : proxyVariables()) variables.push_back(std::move(entry));
    return variables;
  }
  if (isCompletion(command)) return completionVariables(rootName(command));
  return {};
}

std::vector<Entry> exitStatusesOf(const cli::CommandNode& command) {
  const std::string wrongLine =
      "The command line was wrong: an unknown command or flag, a bad value or a missing required "
      "flag.";
  if (isRegistration(command)) {
    return {{"0", "Both exchanges succeeded, or help was shown."},
            {"1", wrongLine + " Or an exchange failed, the controller answered with a status "
                              "above 299, HOV_MAX_TIME passed, or a HOV_ setting could not be "
                              "read; one time-stamped line on standard error says why."}};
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
