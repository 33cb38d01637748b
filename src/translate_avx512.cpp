// TranslateBytes and TranslateTextStart with AVX-512 VBMI: 64 lookups in
// the 256-entry table at a time. vpermi2b looks up 64 bytes in 128 entries
// held in two registers, so the whole table fits four registers. Compiled
// for AVX-512 function by function, so that nothing else in the program
// assumes it.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "avx512_lanes.h"
#include "kernels.h"
#include "lowest_set_bit.h"

#define EBCDIC_VBMI __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

namespace {

// The table in four registers: entries 0-63, 64-127, 128-191, 192-255.
struct TableRegisters {
    __m512i t0, t1, t2, t3;
};

EBCDIC_VBMI inline TableRegisters LoadTable(const unsigned char* table) {
    return {_mm512_loadu_si512(table), _mm512_loadu_si512(table + 64), _mm512_loadu_si512(table + 128),
            _mm512_loadu_si512(table + 192)};
}

// table[x] for each of the 64 bytes of x: bits 0-6 index a pair of
// registers (bit 6 chooses within the pair), bit 7 chooses the pair.
EBCDIC_VBMI inline __m512i Lookup(const TableRegisters& t, __m512i x) {
    const __m512i low = _mm512_permutex2var_epi8(t.t0, x, t.t1);
    const __m512i high = _mm512_permutex2var_epi8(t.t2, x, t.t3);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), low, high);
}

EBCDIC_VBMI inline void TranslateBlock(const TableRegisters& t, const unsigned char* source,
                                       unsigned char* destination) {
    _mm512_storeu_si512(destination, Lookup(t, _mm512_loadu_si512(source)));
}

// The low 32 bytes. GCC 12's _mm512_castsi512_si256 warns of an
// uninitialized value inside its own header; the copy compiles to nothing.
EBCDIC_VBMI inline __m256i LowHalf(__m512i bytes) {
    __m256i low;
    std::memcpy(&low, &bytes, sizeof low);
    return low;
}

// Blocks a loop step: x86-64 has 32 vector registers, 32-bit x86 eight,
// which the table and one block's three values nearly fill.
constexpr std::size_t kBlocksAStep = sizeof(void*) == 8 ? 4 : 1;

}  // namespace

EBCDIC_VBMI void TranslateBytesAvx512Vbmi(const TranslationTable& table, const unsigned char* source,
                                          unsigned char* destination, std::int32_t count) {
    if (count <= 0) return;
    const TableRegisters t = LoadTable(table);
    auto n = static_cast<std::size_t>(count);
    if (n < 64) {
        // Masked-off lanes are neither read nor written, and raise no fault
        // even where they lie in an inaccessible page. Up to 32 bytes take a
        // 32-byte load and store, whose mask is one kmovd: short counts are
        // dominated by this fixed cost. The upper 32 lanes of x are looked
        // up too, but never stored.
        if (n <= 32) {
            const __mmask32 lanes = LanesBelow32(n);
            const __m512i x = _mm512_castsi256_si512(_mm256_maskz_loadu_epi8(lanes, source));
            _mm256_mask_storeu_epi8(destination, lanes, LowHalf(Lookup(t, x)));
            return;
        }
        const __mmask64 lanes = LanesBelow(n);
        _mm512_mask_storeu_epi8(destination, lanes, Lookup(t, _mm512_maskz_loadu_epi8(lanes, source)));
        return;
    }
    // From 64 bytes on, the last 64 are stored last, over the end of the
    // blocks before them, rather than masked: a masked access whose
    // masked-off lanes reach into a page that is not mapped for it takes a
    // microcode assist of hundreds of cycles. They are translated before
    // anything is written, so that in place they come from the source's own
    // bytes.
    const __m512i last = Lookup(t, _mm512_loadu_si512(source + n - 64));
    unsigned char* const last_destination = destination + n - 64;
    // Each block is read before it is written and blocks do not overlap, so
    // that translating in place is right.
    for (; n >= 64 * kBlocksAStep; n -= 64 * kBlocksAStep) {
        for (std::size_t i = 0; i < kBlocksAStep; ++i) {
            TranslateBlock(t, source + 64 * i, destination + 64 * i);
        }
        source += 64 * kBlocksAStep;
        destination += 64 * kBlocksAStep;
    }
    for (; n >= 64; n -= 64, source += 64, destination += 64) TranslateBlock(t, source, destination);
    if (n != 0) _mm512_storeu_si512(last_destination, last);
}

// The bytes of a block outside the text, before it and after its zero byte,
// are read on purpose, as C libraries' strlen reads them, so AddressSanitizer
// must not check the loads. Masked-off lanes of the stores are not written.
EBCDIC_VBMI __attribute__((no_sanitize("address"))) TextStart TranslateTextStartAvx512Vbmi(
    const TranslationTable& table, const unsigned char* text, unsigned char* destination,
    std::size_t capacity) {
    const TableRegisters t = LoadTable(table);
    // Aligned blocks never straddle a page, and each one read holds a byte
    // of the text: the first holds text[0], each further one is read only
    // when the text has not ended before it.
    const auto start = reinterpret_cast<std::uintptr_t>(text);
    const std::size_t offset = start & 63;
    const auto* block = reinterpret_cast<const unsigned char*>(start - offset);
    // Lane i of the block at `block` is text[done + i - first].
    std::size_t first = offset;
    std::size_t done = 0;
    for (;;) {
        const __m512i x = _mm512_load_si512(block);
        const std::size_t end = capacity - done >= 64 - first ? 64 : first + capacity - done;
        const __mmask64 in_text = first == 0 && end == 64 ? ~__mmask64{0} : Lanes(first, end);
        const __mmask64 zeros = _mm512_mask_testn_epi8_mask(in_text, x, x);
        // Lane i goes to destination[done + i - first]; for the first block
        // that address lies before destination for the masked-off lanes.
        auto* const to =
            reinterpret_cast<unsigned char*>(reinterpret_cast<std::uintptr_t>(destination) + done - first);
        if (zeros != 0) {
            // Up to and including the first zero byte.
            const auto zero = LowestSetBit(zeros);
            _mm512_mask_storeu_epi8(to, Lanes(first, zero + 1), Lookup(t, x));
            const std::size_t length = done + zero + 1 - first;
            return {length, length};
        }
        _mm512_mask_storeu_epi8(to, in_text, Lookup(t, x));
        done += end - first;
        if (done == capacity) return {0, done};
        block += 64;
        first = 0;
    }
}
