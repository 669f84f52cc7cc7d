/*
 * Turns the environment variables HOV_WINE_EXE and HOV_WINE_TOOLS into paths and runs Windows
 * programs through the wine command. The variables are read anew on each call, and available()
 * tells whether both are set, which the path functions do not check.
 */
#include "wine.h"

#include <cstdlib>

#include "run_program.h"

namespace wine {

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

bool available() {
  return !variable("HOV_WINE_EXE").empty() && !variable("HOV_WINE_TOOLS").empty();
}

// For example, "/tmp/root0.der" becomes "Z:\tmp\root0.der". The path must be absolute.
std::string windowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

std::string programWindowsPath() { return windowsPath(variable("HOV_WINE_EXE")); }

std::string tool(const std::string& name) { return variable("HOV_WINE_TOOLS") + "/" + name; }

// The name is both directory and file, so "explorer.exe" and "Explorer.exe" never share a
// directory.
std::string launcher(const std::string& name) { return tool("parents/" + name + "/" + name); }

testsupport::ProgramResult runWindowsProgram(const std::string& program,
                                             const std::vector<std::string>& args) {
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  return testsupport::runProgram(testsupport::findOnPath("wine"), words);
}

std::map<std::string, std::string> startedBy(const std::string& launcherPath) {
  return {{"HOV_WINE_PARENT", launcherPath}};
}

}  // namespace wine
