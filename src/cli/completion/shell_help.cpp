#include "cli/completion/shell_help.h"

#include <initializer_list>

namespace cli {

namespace {

constexpr std::string_view kCurrentSession = "To load completions in your current shell session:";
constexpr std::string_view kEverySession = "To load completions for every new session, execute once:";
constexpr std::string_view kNewShell = "You will need to start a new shell for this setup to take effect.";

// One piece of a description: a sentence, or a command line to type (shown indented by a tab).
struct Paragraph {
  std::string text;
  bool isCommandLine = false;
};

Paragraph say(std::string_view text) { return {std::string(text), false}; }
Paragraph type(std::string text) { return {std::move(text), true}; }

// Paragraphs separated by one empty line, the whole ended by a line feed.
std::string joinParagraphs(std::initializer_list<Paragraph> paragraphs) {
  std::string text;
  for (const Paragraph& paragraph : paragraphs) {
    if (!text.empty()) text += "\n";
    if (paragraph.isCommandLine) text += "\t";
    text += paragraph.text;
    text += "\n";
  }
  return text;
}

std::string bashHelp(const std::string& p) {
  return joinParagraphs({
      say("Generate the autocompletion script for the bash shell."),
      say("The script needs the 'bash-completion' package. If your system does not have it yet,\n"
          "install it with the package manager of your operating system."),
      say(kCurrentSession),
      type("source <(" + p + " completion bash)"),
      say(kEverySession),
      say("#### Linux:"),
      type(p + " completion bash > /etc/bash_completion.d/" + p),
      say("#### macOS:"),
      type(p + " completion bash > $(brew --prefix)/etc/bash_completion.d/" + p),
      say(kNewShell),
  });
}

std::string zshHelp(const std::string& p) {
  return joinParagraphs({
      say("Generate the autocompletion script for the zsh shell."),
      say("The script works only once zsh's completion system is switched on. If it is not on in\n"
          "your setup yet, switch it on by running this once:"),
      type("echo \"autoload -U compinit; compinit\" >> ~/.zshrc"),
      say(kCurrentSession),
      type("source <(" + p + " completion zsh)"),
      say(kEverySession),
      say("#### Linux:"),
      type(p + " completion zsh > \"${fpath[1]}/_" + p + "\""),
      say("#### macOS:"),
      type(p + " completion zsh > $(brew --prefix)/share/zsh/site-functions/_" + p),
      say(kNewShell),
  });
}

std::string fishHelp(const std::string& p) {
  return joinParagraphs({
      say("Generate the autocompletion script for the fish shell."),
      say(kCurrentSession),
      type(p + " completion fish | source"),
      say(kEverySession),
      type(p + " completion fish > ~/.config/fish/completions/" + p + ".fish"),
      say(kNewShell),
  });
}

std::string powershellHelp(const std::string& p) {
  return joinParagraphs({
      say("Generate the autocompletion script for powershell."),
      say(kCurrentSession),
      type(p + " completion powershell | Out-String | Invoke-Expression"),
      say("To have completions in every new session as well, add the output of the command above\n"
          "to your PowerShell profile."),
  });
}

}  // namespace

std::string completionLongDescription(std::string_view programName) {
  return "Generate the autocompletion script for " + std::string(programName) +
         " for the specified shell.\n"
         "See each sub-command's help for details on how to use the generated script.\n";
}

std::string shellLongDescription(std::string_view shell, std::string_view programName) {
  const std::string program(programName);
  if (shell == "bash") return bashHelp(program);
  if (shell == "zsh") return zshHelp(program);
  if (shell == "fish") return fishHelp(program);
  if (shell == "powershell") return powershellHelp(program);
  return {};
}

}  // namespace cli
