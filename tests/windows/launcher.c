/* A stand-in for the Windows shell in tests: started as
     launcher.exe [--codepage N] PROGRAM [ARGS...]
   it starts PROGRAM with the rest of its own command line, unchanged, waits for it and exits with
   its status. Built under the names explorer.exe (the shell's) and others, so that a program can
   be shown what its parent's executable name is. --codepage first sets the output code page of
   the console that the program will share. */
#include <windows.h>

#include <string.h>
#include <wchar.h>

static int fail(const char* why, int status) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), why, (DWORD)strlen(why), &written, NULL);
  return status;
}

static wchar_t* skipBlanks(wchar_t* text) {
  while (*text == L' ' || *text == L'\t') ++text;
  return text;
}

/* The command line after its first word, by the rules of the command-line parser: a quoted first
   word ends at the next quote, an unquoted one at the first blank. */
static wchar_t* afterFirstWord(wchar_t* line) {
  if (*line == L'"') {
    ++line;
    while (*line && *line != L'"') ++line;
    if (*line) ++line;
  } else {
    while (*line && *line != L' ' && *line != L'\t') ++line;
  }
  return skipBlanks(line);
}

int wmain(void) {
  wchar_t* rest = afterFirstWord(GetCommandLineW());
  if (wcsncmp(rest, L"--codepage ", 11) == 0) {
    wchar_t* end = NULL;
    unsigned long codepage = wcstoul(rest + 11, &end, 10);
    if (!SetConsoleOutputCP((UINT)codepage))
      return fail("launcher: cannot set the console code page\n", 124);
    rest = skipBlanks(end);
  }
  if (*rest == 0) return fail("usage: launcher [--codepage N] PROGRAM [ARGS...]\n", 125);

  STARTUPINFOW startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child;
  if (!CreateProcessW(NULL, rest, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &child))
    return fail("launcher: cannot start the program\n", 126);
  CloseHandle(child.hThread);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 127;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  return (int)status;
}
