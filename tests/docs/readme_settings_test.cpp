// The README's Settings table is the settings table the code reads its variables by: one row per
// setting, in the table's order, with its names and its effect word for word.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/environment_settings.h"

namespace {

// "| `HTTP_PROXY`, `http_proxy` | The proxy for ... |"
std::string readmeRow(const platform::EnvironmentSetting& setting) {
  std::string names = "`" + std::string(setting.name) + "`";
  if (!setting.lowerCaseName.empty()) names += ", `" + std::string(setting.lowerCaseName) + "`";
  return "| " + names + " | " + std::string(setting.summary) + " |";
}

// The rows of the tables under "## Settings", up to the next section of that level, that name a
// variable in their first column.
std::vector<std::string> settingsRows(std::istream& readme) {
  std::vector<std::string> rows;
  bool inSettings = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("## ")) inSettings = line == "## Settings";
    if (inSettings && line.starts_with("| `")) rows.push_back(line);
  }
  return rows;
}

TEST(ReadmeSettings, AreTheRowsOfTheSettingsTable) {
  std::ifstream readme(HOV_SOURCE_DIR "/README.md");
  ASSERT_TRUE(readme) << "cannot read " HOV_SOURCE_DIR "/README.md";
  const std::vector<std::string> rows = settingsRows(readme);
  std::vector<std::string> expected;
  for (const platform::EnvironmentSetting* setting : platform::registrationSettings())
    expected.push_back(readmeRow(*setting));
  for (std::size_t i = 0; i < std::max(rows.size(), expected.size()); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1) + " of the README's Settings table");
    EXPECT_EQ(i < rows.size() ? rows[i] : "(no row)",
              i < expected.size() ? expected[i]
                                  : "(no setting; the table in "
                                    "src/platform/environment_settings.cpp ends)");
  }
}

TEST(ReadmeSettings, FindsTheRowsOfItsSectionOnly) {
  std::istringstream readme(
      "## Usage\n| `HOV_X` | not a setting row |\n## Settings\n| variable | effect |\n|---|---|\n"
      "| `HOV_A` | a |\n| `B`, `b` | b |\nText.\n### Sub\n| `HOV_C` | c |\n## Exit status\n"
      "| `HOV_D` | d |\n");
  EXPECT_EQ(settingsRows(readme),
            (std::vector<std::string>{"| `HOV_A` | a |", "| `B`, `b` | b |", "| `HOV_C` | c |"}));
}

}  // namespace
