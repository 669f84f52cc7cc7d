/*
 * Chooses the environment variables and exit statuses of a page from the command's place in the
 * tree. Both lookups use the same tests, which compare the command's path with one built from the
 * root's name. A command that is renamed or moved no longer matches and gets the general notes
 * without any error, so the paths here must follow the tree. Variables of the registration come
 * from the platform's settings table; those of completion are written out here.
 */
#include "page_notes.h"

#include "cli/completion/answer.h"
#include "platform/environment_settings.h"

namespace manpages {

namespace {

// Climbs to the node without a parent; the root yields its own name.
std::string rootName(const cli::CommandNode& command) {
  const cli::CommandNode* node = &command;
  while (node->parent) node = node->parent;
  return std::string(node->name());
}

// Matches the whole path, so a subcommand of register would not count.
bool isRegistration(const cli::CommandNode& command) {
  return command.path() == rootName(command) + " instance register";
}

// The completion command and its shell subcommands: their scripts ask the program for answers,
// and these variables shape the answers.
bool isCompletion(const cli::CommandNode& command) {
  const std::string completion = rootName(command) + " completion";
  const std::string path = command.path();
  // The added blank lets "hov completion bash" match but not a sibling whose name merely starts
  // with "completion".
  return path == completion || path.rfind(completion + " ", 0) == 0;
}

// The run's own settings, then those of the HTTP exchanges, as the settings table has them.
std::vector<Entry> registrationVariables() {
  std::vector<Entry> variables;
  for (const platform::EnvironmentSetting* setting : platform::registrationSettings())
    variables.push_back({setting->title(), std::string(setting->manual)});
  return variables;
}

// Names the program's own variable before the layer's in each pair. For the program "hov" the
// first is HOV_COMPLETION_DESCRIPTIONS.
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
       "whatever " +
           cli::programEnvironmentName(program, "ACTIVE_HELP") + " holds."},
      {"BASH_COMP_DEBUG_FILE",
       "A file to which the completion scripts and the program append debug traces."},
  };
}

}  // namespace

std::vector<Entry> environmentOf(const cli::CommandNode& command) {
  if (isRegistration(command)) {
    return registrationVariables();
  }
  if (isCompletion(command)) return completionVariables(rootName(command));
  // An empty list makes the page leave out its ENVIRONMENT section.
  return {};
}

std::vector<Entry> exitStatusesOf(const cli::CommandNode& command) {
  // Shared by the status 1 text of all the cases below, which add their own causes after it.
  const std::string wrongLine =
      "The command line was wrong: an unknown command or flag, a bad value or a missing required "
      "flag.";
  if (isRegistration(command)) {
    return {{"0", "Both exchanges succeeded, or help was shown."},
            {"1", wrongLine + " Or an exchange failed, the controller answered with a status "
                              "above 299, HOV_MAX_TIME passed, or a HOV_ setting could not be "
                              "read; one time-stamped line on standard error says why."}};
  }
  // A completion command that is not runnable writes no script, so it falls through to the last
  // case, though environmentOf still lists variables for it.
  if (isCompletion(command) && command.runnable()) {
    return {{"0", "The script was written, or help was shown."},
            {"1", wrongLine + " Or the script could not be written."}};
  }
  // Tests only the start of the usage text, since arguments may follow the word. Requiring a
  // parent keeps the root out of this case.
  if (command.parent && command.use.rfind("help", 0) == 0) {
    return {{"0", "Help was shown, also for an unknown topic."}, {"1", wrongLine}};
  }
  return {{"0", "Help was shown."}, {"1", wrongLine}};
}

}  // namespace manpages
