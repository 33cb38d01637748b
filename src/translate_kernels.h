// The kernels behind TranslateBytes, each callable on its own, so that tests
// and benchmarks run every one of them whatever this CPU would choose. Not
// for other callers: they call TranslateBytes.
#pragma once

#include <cstdint>

#include "cpu_features.h"
#include "translate.h"

using TranslationKernel = void (*)(const TranslationTable& table, const unsigned char* source,
                                   unsigned char* destination, std::int32_t count);

// Four lookups gathered into one 32-bit store; runs on any x86 CPU.
void TranslateBytesScalar(const TranslationTable& table, const unsigned char* source,
                          unsigned char* destination, std::int32_t count);

// 32 bytes a step with AVX2 byte shuffles; only where CpuHasAvx2().
void TranslateBytesAvx2(const TranslationTable& table, const unsigned char* source,
                        unsigned char* destination, std::int32_t count);

using TextStartKernel = std::size_t (*)(const TranslationTable& table, const unsigned char* text,
                                        unsigned char* destination);

// TranslateTextStart byte by byte, reading up to the zero byte only.
std::size_t TranslateTextStartScalar(const TranslationTable& table, const unsigned char* text,
                                     unsigned char* destination);

// TranslateTextStart with one 32-byte load where it stays in one page;
// only where CpuHasAvx2().
std::size_t TranslateTextStartAvx2(const TranslationTable& table, const unsigned char* text,
                                   unsigned char* destination);

// The kernel that TranslateBytes runs for `count` bytes on this CPU.
TranslationKernel ChosenKernel(std::int32_t count);
