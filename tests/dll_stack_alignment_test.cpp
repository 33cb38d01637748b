// ebcdic.dll's exports, and each kernel, entered with the stack pointer at
// each alignment a 32-bit Windows caller may leave: Windows promises only 4
// bytes, and the vector code keeps 32- and 64-byte values on its own,
// realigned frame.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>

#include "ebcdic_dll.h"
#include "host_strings.h"
#include "standin_controls.h"
#include "kernels.h"

namespace {

struct Call {
    std::int32_t result;
    unsigned entry_stack;  // the stack pointer on entry, after the return address
};

// Calls the cdecl `function(first, second)`, which returns 32 bits, with the
// stack pointer at `alignment` modulo 16 on entry. The stack is aligned to 16
// and lowered by a gap, then the two arguments and the return address are
// pushed: 12 bytes.
Call CallWithStackAt(unsigned alignment, const void* function, const void* first,
                     const void* second) {
    unsigned gap = (16 + 4 - alignment) % 16;
    unsigned saved = 0;
    unsigned entry = 0;
    asm volatile(
        "movl %%esp, %%esi\n\t"
        "andl $-16, %%esp\n\t"
        "subl %%eax, %%esp\n\t"
        "pushl %%edx\n\t"
        "pushl %%ecx\n\t"
        "leal -4(%%esp), %%edi\n\t"
        "call *%%ebx\n\t"
        "movl %%esi, %%esp\n\t"
        : "=&S"(saved), "=&D"(entry), "+a"(gap), "+c"(first), "+d"(second)
        : "b"(function)
        : "memory", "cc");
    return {static_cast<std::int32_t>(gap), entry};
}

const void* Address(ConvertFunction function) { return reinterpret_cast<const void*>(function); }

// Text of `length` bytes of both halves, no zero byte.
std::string Text(std::size_t length) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(1 + (i * 53) % 255);
    return text;
}

const unsigned kAlignments[] = {4, 8, 12, 0};

TEST(StackAlignment, ExportsConvertWithTheStackAtAnyAlignment) {
    struct Direction {
        ConvertFunction convert;
        const TranslationTable* table;
    };
    const Direction directions[] = {{Exports().ascii_to_ebcdic, &AsciiToEbcdicTable},
                                    {Exports().ebcdic_to_ascii, &EbcdicToAsciiTable}};
    for (const unsigned alignment : kAlignments) {
        for (const Direction& direction : directions) {
            // Each length takes another path through the exports and the
            // chosen kernels: the text start alone, whole blocks, a tail.
            for (const std::size_t length : {15u, 16u, 31u, 32u, 33u, 100u, 4095u, 65536u}) {
                SCOPED_TRACE(testing::Message() << "stack at " << alignment << " mod 16, length " << length);
                StandinReset();
                const std::string source = Text(length);
                HostStringHandle handle = 0;
                const Call call = CallWithStackAt(alignment, Address(direction.convert),
                                                  source.c_str(), &handle);
                ASSERT_EQ(call.entry_stack % 16, alignment);
                ASSERT_EQ(call.result, 1);
                const auto size = static_cast<std::int32_t>(length + 1);
                EXPECT_EQ(HostStorage(handle), ExpectedStorage(*direction.table, source.c_str(),
                                                               size - 1, size, size));
            }
        }
    }
    StandinReset();
    std::cout << "exports entered with the stack at 4, 8, 12 and 0 mod 16; chosen kernels: "
              << ChosenTranslationKernel().name << " translation, " << ChosenTextStartKernel().name
              << " text start, " << ChosenZeroSearchKernel().name << " zero search\n";
}

// Each translation kernel this CPU supports, called through its cdecl
// wrapper below.
TranslationKernel g_kernel = nullptr;
struct KernelCall {
    const unsigned char* source;
    unsigned char* destination;
    std::int32_t count;
};
extern "C" std::int32_t RunKernel(const KernelCall* call, const void*) {
    g_kernel(AsciiToEbcdicTable, call->source, call->destination, call->count);
    return 1;
}

TEST(StackAlignment, TranslationKernelsWithTheStackAtAnyAlignment) {
    for (const KernelEntry<TranslationKernel>& kernel : TranslationKernels()) {
        if (!kernel.supported()) {
            std::cout << "kernel " << kernel.name << " skipped: this CPU does not support it\n";
            continue;
        }
        g_kernel = kernel.run;
        for (const unsigned alignment : kAlignments) {
            for (const std::size_t length : {1u, 63u, 64u, 200u, 5000u}) {
                const std::string text = Text(length);
                std::string out(length, '\0');
                const KernelCall request{reinterpret_cast<const unsigned char*>(text.data()),
                                         reinterpret_cast<unsigned char*>(out.data()),
                                         static_cast<std::int32_t>(length)};
                const Call call =
                    CallWithStackAt(alignment, reinterpret_cast<const void*>(RunKernel), &request, nullptr);
                ASSERT_EQ(call.entry_stack % 16, alignment);
                for (std::size_t i = 0; i < length; ++i) {
                    ASSERT_EQ(static_cast<unsigned char>(out[i]),
                              AsciiToEbcdicTable[static_cast<unsigned char>(text[i])])
                        << kernel.name << ", stack at " << alignment << ", byte " << i;
                }
            }
        }
    }
}

TEST(StackAlignment, ZeroSearchesCountWithTheStackAtAnyAlignment) {
    for (const KernelEntry<ZeroSearchKernel>& search : ZeroSearchKernels()) {
        if (!search.supported()) {
            std::cout << "zero search " << search.name << " skipped: this CPU does not support it\n";
            continue;
        }
        for (const unsigned alignment : kAlignments) {
            for (const std::size_t length : {0u, 31u, 200u, 5000u}) {
                const std::string text = Text(length);
                const Call call = CallWithStackAt(alignment, reinterpret_cast<const void*>(search.run),
                                                  text.c_str(), nullptr);
                ASSERT_EQ(call.entry_stack % 16, alignment);
                EXPECT_EQ(call.result, static_cast<std::int32_t>(length))
                    << search.name << ", stack at " << alignment;
            }
        }
    }
}

}  // namespace
