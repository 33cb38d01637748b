// What the CPU offers beyond the baseline the project is compiled for, as
// CPUID and XGETBV report it: an instruction set counts only where the CPU
// has it and the operating system saves the registers it uses.
#pragma once

// The words of CPUID and XGETBV that the tests below look at.
struct CpuFeatures {
    unsigned xcr0;       // 0 when the system has not enabled XGETBV (OSXSAVE)
    unsigned leaf7_ebx;  // CPUID leaf 7, subleaf 0
    unsigned leaf7_ecx;
};

// Read from this CPU on each call.
CpuFeatures ThisCpuFeatures();

// AVX2, with the SSE and AVX register state saved (XCR0 bits 1 and 2).
bool HasAvx2(const CpuFeatures& cpu);

// AVX-512 F and BW, with the SSE, AVX, opmask and ZMM state saved (XCR0
// bits 1, 2, 5, 6 and 7).
bool HasAvx512Bw(const CpuFeatures& cpu);

// AVX-512 F, BW, VL and VBMI, with the same state saved as HasAvx512Bw.
bool HasAvx512Vbmi(const CpuFeatures& cpu);
