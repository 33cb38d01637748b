// TranslateBytes with AVX2: 32 lookups in the 256-entry table at a time,
// built from 16-entry byte shuffles. Compiled for AVX2 function by function,
// so that nothing else in the program assumes it.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernels.h"
#include "scalar_loop.h"

#define EBCDIC_AVX2 __attribute__((target("avx2")))

namespace {

// Row j of the table, table[16j .. 16j + 15], in both 128-bit lanes: vpshufb
// looks up within a lane. Read from the table at each use (it stays in L1):
// sixteen rows do not fit the registers, and spilling them costs more.
EBCDIC_AVX2 inline __m256i Row(const unsigned char* table, int j) {
    return _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * j)));
}

// Rows j and j + 8 looked up with x: vpshufb takes the low four bits of an
// index and yields 0 where bit 7 is set, so row j looked up with x and row
// j + 8 looked up with x ^ 0x80, ORed, give the entry for high digit j or
// j + 8, whichever x has.
EBCDIC_AVX2 inline __m256i Pair(const unsigned char* table, int j, __m256i x, __m256i flipped) {
    return _mm256_or_si256(_mm256_shuffle_epi8(Row(table, j), x),
                           _mm256_shuffle_epi8(Row(table, j + 8), flipped));
}

// The entries for high digits j to j + 3 and their partners, chosen by
// bits 4 and 5 of x, each moved into bit 7, which vpblendvb tests.
EBCDIC_AVX2 inline __m256i Quad(const unsigned char* table, int j, __m256i x, __m256i flipped,
                                __m256i bit4, __m256i bit5) {
    return _mm256_blendv_epi8(
        _mm256_blendv_epi8(Pair(table, j, x, flipped), Pair(table, j + 1, x, flipped), bit4),
        _mm256_blendv_epi8(Pair(table, j + 2, x, flipped), Pair(table, j + 3, x, flipped), bit4),
        bit5);
}

// table[x] for each of the 32 bytes of x: bits 4, 5 and 6 of x choose among
// the eight pairs through a tree of seven blends, built quad by quad so that
// few values are live at once: 32-bit x86 has eight vector registers.
// Adding x to itself moves each bit one place up, towards bit 7.
EBCDIC_AVX2 inline __m256i Lookup(const unsigned char* table, __m256i x) {
    const __m256i flipped = _mm256_xor_si256(x, _mm256_set1_epi8(static_cast<char>(0x80)));
    const __m256i bit6 = _mm256_add_epi8(x, x);
    const __m256i bit5 = _mm256_add_epi8(bit6, bit6);
    const __m256i bit4 = _mm256_add_epi8(bit5, bit5);
    const __m256i low = Quad(table, 0, x, flipped, bit4, bit5);
    return _mm256_blendv_epi8(low, Quad(table, 4, x, flipped, bit4, bit5), bit6);
}

EBCDIC_AVX2 inline __m256i Load32(const unsigned char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

EBCDIC_AVX2 inline void Store32(unsigned char* at, __m256i bytes) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), bytes);
}

// One block of 32 bytes. On 32-bit x86 the registers are allocated by
// hand: with its eight vector registers GCC spills values and widens every
// blend mask with a compare. On x86-64 the intrinsics stay. The
// eight registers hold x, x ^ 0x80, bits 4 and 5 and four temporaries; bit 6
// is made again from x, read a second time, for the last blend.
#if defined(__i386__)
alignas(32) const unsigned char kHighBits[32] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
};

// Rows j and j + 8 looked up and ORed into `pair`, with `scratch` (see Pair).
#define EBCDIC_PAIR(j, pair, scratch)                                             \
    "vbroadcasti128 " #j "*16(%[t]), %%" pair "\n\t"                              \
    "vpshufb %%ymm0, %%" pair ", %%" pair "\n\t"                                  \
    "vbroadcasti128 (" #j "+8)*16(%[t]), %%" scratch "\n\t"                       \
    "vpshufb %%ymm1, %%" scratch ", %%" scratch "\n\t"                            \
    "vpor %%" scratch ", %%" pair ", %%" pair "\n\t"
// `into` = bit (4 or 5) set ? `high` : `into`.
#define EBCDIC_BLEND(bit, high, into) "vpblendvb %%" bit ", %%" high ", %%" into ", %%" into "\n\t"

EBCDIC_AVX2 inline void TranslateBlock(const unsigned char* table, const unsigned char* source,
                                       unsigned char* destination) {
    asm volatile(
        "vmovdqu (%[s]), %%ymm0\n\t"            // x
        "vpxor (%[k]), %%ymm0, %%ymm1\n\t"      // x ^ 0x80
        "vpaddb %%ymm0, %%ymm0, %%ymm3\n\t"     // bit 6 in bit 7
        "vpaddb %%ymm3, %%ymm3, %%ymm3\n\t"     // bit 5
        "vpaddb %%ymm3, %%ymm3, %%ymm2\n\t"     // bit 4
        EBCDIC_PAIR(0, "ymm4", "ymm5") EBCDIC_PAIR(1, "ymm5", "ymm6") EBCDIC_BLEND("ymm2", "ymm5", "ymm4")
        EBCDIC_PAIR(2, "ymm5", "ymm6") EBCDIC_PAIR(3, "ymm6", "ymm7") EBCDIC_BLEND("ymm2", "ymm6", "ymm5")
        EBCDIC_BLEND("ymm3", "ymm5", "ymm4")  // high digits 0-3 and 8-11
        EBCDIC_PAIR(4, "ymm5", "ymm6") EBCDIC_PAIR(5, "ymm6", "ymm7") EBCDIC_BLEND("ymm2", "ymm6", "ymm5")
        EBCDIC_PAIR(6, "ymm6", "ymm7")
        // Row 7 with x, then x's register serves row 15.
        "vbroadcasti128 7*16(%[t]), %%ymm7\n\t"
        "vpshufb %%ymm0, %%ymm7, %%ymm7\n\t"
        "vbroadcasti128 15*16(%[t]), %%ymm0\n\t"
        "vpshufb %%ymm1, %%ymm0, %%ymm0\n\t"
        "vpor %%ymm0, %%ymm7, %%ymm7\n\t"
        EBCDIC_BLEND("ymm2", "ymm7", "ymm6") EBCDIC_BLEND("ymm3", "ymm6", "ymm5")  // 4-7 and 12-15
        "vmovdqu (%[s]), %%ymm0\n\t"
        "vpaddb %%ymm0, %%ymm0, %%ymm0\n\t"     // bit 6
        EBCDIC_BLEND("ymm0", "ymm5", "ymm4")
        "vmovdqu %%ymm4, (%[d])\n\t"
        :
        : [s] "r"(source), [d] "r"(destination), [t] "r"(table), [k] "r"(kHighBits)
        : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "memory");
}
#undef EBCDIC_PAIR
#undef EBCDIC_BLEND
#else
EBCDIC_AVX2 inline void TranslateBlock(const unsigned char* table, const unsigned char* source,
                                       unsigned char* destination) {
    // An empty asm that "changes" table keeps the compiler from hoisting the
    // row loads out of the caller's loop and spilling them (see Row).
    asm("" : "+r"(table));
    Store32(destination, Lookup(table, Load32(source)));
}
#endif

}  // namespace

EBCDIC_AVX2 void TranslateBytesAvx2(const TranslationTable& table, const unsigned char* source,
                                    unsigned char* destination, std::int32_t count) {
    // Below one block the scalar loop is the faster.
    if (count < 32) {
        ScalarLoop(table, source, destination, count);
        return;
    }
    const auto n = static_cast<std::size_t>(count);
    // The last 32 bytes overlap the block before them unless n is a multiple
    // of 32; they are read before anything is written, so that in place the
    // overlap is translated from the source's own bytes.
    unsigned char last[32];
    std::memcpy(last, source + n - 32, sizeof last);
    unsigned char* const last_destination = destination + n - 32;
    for (; destination < last_destination; source += 32, destination += 32) {
        TranslateBlock(table, source, destination);
    }
    TranslateBlock(table, last, last_destination);
}

// The bytes after the zero byte within the 32 are read on purpose, as C
// libraries' strlen reads them, so AddressSanitizer must not check the load.
__attribute__((target("avx2"), no_sanitize("address"))) TextStart TranslateTextStartAvx2(
    const TranslationTable& table, const unsigned char* text, unsigned char* destination,
    std::size_t capacity) {
    // Pages are 4 KiB or larger: 32 bytes that start at most 4064 bytes into
    // a 4 KiB block lie in one page.
    constexpr std::uintptr_t kPage = 4096;
    if ((reinterpret_cast<std::uintptr_t>(text) & (kPage - 1)) > kPage - kTextStartBytes) {
        return TranslateTextStartScalar(table, text, destination, capacity);
    }
    // The load itself, not Load32: GCC does not inline a function checked by
    // AddressSanitizer into one that is exempt, and would check it there.
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
    Store32(destination, Lookup(table, bytes));
    const auto zeros = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256())));
    if (zeros == 0) return {0, kTextStartBytes};
    const std::size_t length = static_cast<std::size_t>(__builtin_ctz(zeros)) + 1;
    return {length, length};
}
