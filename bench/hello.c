/* The floor of starting a process here: a C program that prints one line. bench/run.sh links it
   static-pie, as hov is linked, and static at a fixed address for comparison. */
#include <unistd.h>

int main(void) {
  static const char line[] = "hello\n";
  return write(1, line, sizeof line - 1) == (long)(sizeof line - 1) ? 0 : 1;
}
