// The entry point on POSIX systems, where arguments are already bytes.
#include <malloc.h>

#include "cli/program.h"

int main(int argc, char** argv) {
    // Blocks of 512 KiB and more come from mmap and go back to the system
    // when freed. glibc would otherwise raise that threshold after the first
    // such free, and keep in each thread's arena what a long line took.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
    return RunProgram(argc, argv);
}
