// What the CPU offers beyond the baseline the project is compiled for, as
// CPUID and XGETBV report it: an instruction set counts only where the CPU
// has it and the operating system saves the registers it uses.
#pragma once

// AVX2, with the SSE and AVX register state saved (XCR0 bits 1 and 2).
bool CpuHasAvx2();

// AVX-512 F and BW, with the SSE, AVX, opmask and ZMM state saved (XCR0
// bits 1, 2, 5, 6 and 7).
bool CpuHasAvx512Bw();

// AVX-512 F, BW, VL and VBMI, with the same state saved as CpuHasAvx512Bw.
bool CpuHasAvx512Vbmi();
