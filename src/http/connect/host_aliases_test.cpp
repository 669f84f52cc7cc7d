#include "http/connect/host_aliases.h"

#include <gtest/gtest.h>

namespace http {
namespace {

// The aliases file as c-ares read it before hov did (the fuzz target holds the two against each
// other on any text).
TEST(FindHostAlias, TheSecondWordOfTheFirstLineOfTheName) {
  using namespace std::string_literals;
  const struct {
    std::string text, name;
    std::optional<std::string> alias;
  } cases[] = {
      {"ctl both.test\n", "ctl", "both.test"},
      {"CTL\tBoth.Test extra words\n", "ctl", "Both.Test"},  // the name in any case
      {"other x\nctl first\nctl second\n", "ctl", "first"},
      {"ctl\nctl   \nctl y", "ctl", "y"},  // a line without a second word counts for nothing
      {"ctl both.test\r\n", "ctl", "both.test"},
      {"ctl \v\f  both.test", "ctl", "both.test"},
      {"ctlx y\n ctl y\nct y\n", "ctl", std::nullopt},  // the whole first word
      {"# comment\n", "#", "comment"},                  // no comments
      {"ctl a\0b\n"s, "ctl", "a"},                      // a NUL ends the name
      {"ctl \0b\nctl c\n"s, "ctl", "c"},
      {"ctl.corp x\n", "ctl.corp", std::nullopt},  // only names of one label
      {"ctl. x\n", "ctl.", std::nullopt},
      {"", "ctl", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findHostAlias(c.text, c.name), c.alias) << c.text;
  }
}

}  // namespace
}  // namespace http
