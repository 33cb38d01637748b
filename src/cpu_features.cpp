#include "cpu_features.h"

#include <cpuid.h>

namespace {

// CPUID leaf 7, subleaf 0.
constexpr unsigned kAvx2Bit = 1u << 5;       // EBX
constexpr unsigned kAvx512FBit = 1u << 16;   // EBX
constexpr unsigned kAvx512BwBit = 1u << 30;  // EBX
constexpr unsigned kAvx512VlBit = 1u << 31;  // EBX
constexpr unsigned kAvx512VbmiBit = 1u << 1; // ECX

// XCR0: which register state the operating system saves on a switch.
constexpr unsigned kSseAvxState = (1u << 1) | (1u << 2);
constexpr unsigned kAvx512State = kSseAvxState | (1u << 5) | (1u << 6) | (1u << 7);

bool Has(const CpuFeatures& cpu, unsigned xcr0_bits, unsigned ebx_bits, unsigned ecx_bits) {
    return (cpu.xcr0 & xcr0_bits) == xcr0_bits && (cpu.leaf7_ebx & ebx_bits) == ebx_bits &&
           (cpu.leaf7_ecx & ecx_bits) == ecx_bits;
}

}  // namespace

CpuFeatures ThisCpuFeatures() {
    CpuFeatures features{};
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return features;
    // OSXSAVE: the system has enabled XSAVE, so XGETBV may be run.
    if ((c & bit_OSXSAVE) != 0 && (c & bit_AVX) != 0) {
        unsigned high = 0;
        asm volatile("xgetbv" : "=a"(features.xcr0), "=d"(high) : "c"(0));
    }
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
        features.leaf7_ebx = b;
        features.leaf7_ecx = c;
    }
    return features;
}

bool HasAvx2(const CpuFeatures& cpu) { return Has(cpu, kSseAvxState, kAvx2Bit, 0); }

bool HasAvx512Bw(const CpuFeatures& cpu) { return Has(cpu, kAvx512State, kAvx512FBit | kAvx512BwBit, 0); }

bool HasAvx512Vbmi(const CpuFeatures& cpu) {
    return Has(cpu, kAvx512State, kAvx512FBit | kAvx512BwBit | kAvx512VlBit, kAvx512VbmiBit);
}
