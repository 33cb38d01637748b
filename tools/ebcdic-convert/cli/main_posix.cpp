// The entry point on POSIX systems, where arguments are already bytes.
#include "cli/program.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
