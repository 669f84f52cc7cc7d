#include "commands/root.h"

int main(int argc, char** argv) { return commands::Execute(argc, argv); }
