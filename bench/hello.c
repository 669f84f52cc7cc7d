/* The floor of starting a process here: a static program that prints one line. */
#include <unistd.h>

int main(void) {
  static const char line[] = "hello\n";
  return write(1, line, sizeof line - 1) == (long)(sizeof line - 1) ? 0 : 1;
}
