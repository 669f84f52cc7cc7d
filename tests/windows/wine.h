// The Windows program under Wine, as tests/windows/run.sh sets it up: HOV_BINARY runs hov.exe
// through hov_under_wine.sh, and the launchers built from launcher.c stand in for parent
// processes.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "run_program.h"
#include "skip.h"

namespace wine {

/// True when run by tests/windows/run.sh, with hov.exe under Wine.
bool available();

/// The Windows path of a file (Wine's drive Z: is the root directory).
std::string windowsPath(const std::string& path);

/// The Windows path of hov.exe.
std::string programWindowsPath();

/// A Windows program that run.sh built for the tests ("trust_root.exe").
std::string tool(const std::string& name);

/// Runs a Windows program under the tests' Wine prefix.
testsupport::ProgramResult runWindowsProgram(const std::string& program,
                                             const std::vector<std::string>& args);

/// The launcher built under this name in a directory of its own ("explorer.exe",
/// "Explorer.exe", "launcher.exe").
std::string launcher(const std::string& name);

/// The extra environment of runHov that makes `launcher` the parent of hov.exe.
std::map<std::string, std::string> startedBy(const std::string& launcherPath);

}  // namespace wine

// Put at the top of every test of this suite: outside the Wine run there is no hov.exe to test.
#define HOV_REQUIRE_WINE()                                                                 \
  if (!::wine::available()) {                                                              \
    HOV_NOT_ASKED("needs hov.exe under Wine, set up by tests/windows/run.sh (make test)"); \
  }
