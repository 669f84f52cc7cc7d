// What the development controller is told on its command line: where it listens, and how it
// misbehaves for the fleet trials (a controller still starting, one shedding load, one that
// never answers).
#pragma once

#include <string>
#include <vector>

namespace devcontroller {

struct Settings {
  std::string listenAddress = "127.0.0.1";
  int port = 8000;
  double refuseSeconds = 0;   // connections are refused until this long after the start
  int admitPerSecond = 0;     // registrations admitted in each second; 0 admits all
  bool neverAnswer = false;   // requests are read and logged, and no reply is ever sent
  int maxConnections = 1024;  // connections served at once; more wait in the backlog
};

struct SettingsResult {
  Settings settings;
  std::string error;  // what was wrong with the command line; empty when it was read
};

/// The settings of the words after the program's name; an error naming the option or value
/// that could not be read.
SettingsResult readSettings(const std::vector<std::string>& words);

/// The usage text, ending with a line feed.
const char* usageText();

}  // namespace devcontroller
