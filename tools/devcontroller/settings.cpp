/*
 * Turns the command line into settings, or into one error text. Words are read from left to right,
 * an option that takes a value uses up the next word, and a repeated option overwrites the earlier
 * one. Reading stops at the first problem with the settings partly filled, so the caller has to
 * look at the error before it uses them.
 */
#include "settings.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace devcontroller {

namespace {

bool readWhole(std::string_view text, long& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text: "80x" reads as 80 but stops before the x.
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool readSeconds(std::string_view text, double& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan", which are no time to wait for; 0 is accepted and means
  // no refusing.
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() &&
         std::isfinite(value) && value >= 0;
}

}  // namespace

// The defaults in parentheses are plain text, so a changed default has to be changed here too.
const char* usageText() {
  return "usage: devcontroller [--listen ADDRESS] [--port PORT] [--refuse-for SECONDS]\n"
         "                     [--admit-rate N] [--never-answer] [--max-connections N]\n"
         "\n"
         "A controller for trying hov on this machine: it answers POST /instance/?hostname=NAME\n"
         "and the policy form POST /policy/, and logs every request on standard error with the\n"
         "seconds since it started.\n"
         "\n"
         "  --listen ADDRESS     the IPv4 or IPv6 address to listen on (127.0.0.1)\n"
         "  --port PORT          the port to listen on (8000)\n"
         "  --refuse-for SECONDS refuse connections for this long after the start, like a\n"
         "                       controller that is still starting (the port is taken, not\n"
         "                       listened on)\n"
         "  --admit-rate N       admit at most N registrations in each second since the start;\n"
         "                       beyond that, answer 503 with Retry-After: the seconds until the\n"
         "                       hosts already waiting are admitted at this rate. The instance\n"
         "                       request is the one admitted or shed: a policy request always\n"
         "                       passes, being the second half of a registration let in\n"
         "  --never-answer       accept connections and read requests, but never answer\n"
         "  --max-connections N  serve at most N connections at once (1024); further ones wait\n"
         "                       until one of them ends\n";
}

SettingsResult readSettings(const std::vector<std::string>& words) {
  SettingsResult result;
  Settings& settings = result.settings;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--never-answer") {
      settings.neverAnswer = true;
      continue;
    }
    // A new option with a value needs an entry here and a branch below; without the branch it
    // would land in the last else and set maxConnections.
    bool takesValue = word == "--listen" || word == "--port" || word == "--refuse-for" ||
                      word == "--admit-rate" || word == "--max-connections";
    if (!takesValue) {
      result.error = "unknown option " + word;
      return result;
    }
    if (i + 1 == words.size()) {
      result.error = word + " needs a value";
      return result;
    }
    // The next word is taken whatever it looks like: "--listen --port" makes "--port" the address.
    const std::string& value = words[++i];
    long number = 0;
    bool read = true;
    if (word == "--listen") {
      // Not checked here; run refuses it later when it is neither an IPv4 nor an IPv6 address.
      settings.listenAddress = value;
    } else if (word == "--port") {
      read = readWhole(value, number) && number >= 1 && number <= 65535;
      // Stored before read is looked at, so a refused number may stand in the settings next to the
      // error.
      settings.port = static_cast<int>(number);
    } else if (word == "--refuse-for") {
      read = readSeconds(value, settings.refuseSeconds);
    } else if (word == "--admit-rate") {
      // Zero is refused: in the settings a rate above 0 is what turns shedding on, and leaving the
      // option out keeps it as it was.
      read = readWhole(value, number) && number >= 1 && number <= 1000000;
      settings.admitPerSecond = static_cast<int>(number);
    } else {
      read = readWhole(value, number) && number >= 1 && number <= 100000;
      settings.maxConnections = static_cast<int>(number);
    }
    if (!read) {
      result.error = "bad value for " + word + ": " + value;
      return result;
    }
  }
  return result;
}

}  // namespace devcontroller
