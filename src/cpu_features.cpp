#include "cpu_features.h"

bool CpuHasAvx2() {
    // Static initializers may run before the one that fills in the CPU
    // model; initializing again is harmless.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
