/*
 * Runs readSettings over a table of command lines and compares what comes back with each row's
 * error text or settings. A row that expects an error is checked for that text alone; a row that
 * expects none has the six settings compared one by one. A new option therefore needs rows in the
 * table, and a new setting also needs a comparison in the loop.
 */
#include <gtest/gtest.h>

#include "settings.h"

namespace devcontroller {
namespace {

TEST(ReadSettings, ReadsEachOptionAndNamesWhatIsWrong) {
  // A refusal time of 0 is read while an admit rate of 0 is an error, although 0 is the default of
  // both, so admitting all is asked for by leaving the option out.
  struct Case {
    std::vector<std::string> words;
    std::string error;  // empty: read, with the settings below
    // Filled in the order the fields have in Settings. Fields left off the end keep their
    // defaults, so a row that stops at neverAnswer still expects 1024 connections.
    Settings expected;
  } cases[] = {
      {{}, "", Settings{}},
      {{"--listen", "::1", "--port", "9000"}, "", Settings{"::1", 9000, 0, 0, false}},
      {{"--refuse-for", "2.5", "--admit-rate", "50", "--never-answer"},
       "",
       Settings{"127.0.0.1", 8000, 2.5, 50, true}},
      {{"--refuse-for", "0"}, "", Settings{}},
      {{"--max-connections", "64"}, "", Settings{"127.0.0.1", 8000, 0, 0, false, 64}},
      {{"--max-connections", "1", "--never-answer"},
       "",
       Settings{"127.0.0.1", 8000, 0, 0, true, 1}},
      {{"--max-connections", "0"}, "bad value for --max-connections: 0", {}},
      {{"--max-connections", "100001"}, "bad value for --max-connections: 100001", {}},
      {{"--max-connections", "many"}, "bad value for --max-connections: many", {}},
      {{"--max-connections"}, "--max-connections needs a value", {}},
      {{"--port", "0"}, "bad value for --port: 0", {}},
      {{"--port", "65536"}, "bad value for --port: 65536", {}},
      {{"--port", "80x"}, "bad value for --port: 80x", {}},
      {{"--refuse-for", "-1"}, "bad value for --refuse-for: -1", {}},
      {{"--refuse-for", "soon"}, "bad value for --refuse-for: soon", {}},
      {{"--refuse-for", "inf"}, "bad value for --refuse-for: inf", {}},
      {{"--admit-rate", "0"}, "bad value for --admit-rate: 0", {}},
      {{"--admit-rate", "2.5"}, "bad value for --admit-rate: 2.5", {}},
      {{"--admit-rate"}, "--admit-rate needs a value", {}},
      {{"--fast"}, "unknown option --fast", {}},
  };
  for (const Case& c : cases) {
    // Joined for the failure message, which otherwise would not tell which row failed.
    std::string words;
    for (const std::string& word : c.words) words += word + " ";
    SettingsResult result = readSettings(c.words);
    EXPECT_EQ(result.error, c.error) << words;
    // After an error the settings are not compared, so nothing here fixes what they hold then.
    if (!c.error.empty()) continue;
    EXPECT_EQ(result.settings.listenAddress, c.expected.listenAddress) << words;
    EXPECT_EQ(result.settings.port, c.expected.port) << words;
    // Exact comparison works because 0 and 2.5 have exact binary values.
    EXPECT_EQ(result.settings.refuseSeconds, c.expected.refuseSeconds) << words;
    EXPECT_EQ(result.settings.admitPerSecond, c.expected.admitPerSecond) << words;
    EXPECT_EQ(result.settings.neverAnswer, c.expected.neverAnswer) << words;
    EXPECT_EQ(result.settings.maxConnections, c.expected.maxConnections) << words;
  }
}

}  // namespace
}  // namespace devcontroller
