// What the CPU offers beyond the baseline the project is compiled for.
#pragma once

// Whether the CPU has AVX2 and the operating system saves the 256-bit
// registers (CPUID and XGETBV). Safe to call from static initializers.
bool CpuHasAvx2();
