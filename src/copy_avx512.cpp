// CopyBytes with AVX-512: 64 bytes a step, a count below 64 with a masked
// load and store. Compiled for AVX-512 function by function.
#include <immintrin.h>

#include "avx512_lanes.h"
#include "kernels.h"

EBCDIC_AVX512BW void CopyBytesAvx512(unsigned char* destination, const unsigned char* source,
                                     std::size_t count) {
    if (count < 64) {
        // Masked-off lanes are neither read nor written.
        const __mmask64 lanes = LanesBelow(count);
        _mm512_mask_storeu_epi8(destination, lanes, _mm512_maskz_loadu_epi8(lanes, source));
        return;
    }
    // From 64 bytes on, the last 64 are copied last, over the end of the
    // blocks before them, rather than masked: a masked access whose
    // masked-off lanes reach into a page that is not mapped for it takes a
    // microcode assist of hundreds of cycles. The ranges do not overlap, so
    // the source still holds them.
    const unsigned char* const last_source = source + count - 64;
    unsigned char* const last_destination = destination + count - 64;
    for (; count >= 256; count -= 256, source += 256, destination += 256) {
        const __m512i a = _mm512_loadu_si512(source);
        const __m512i b = _mm512_loadu_si512(source + 64);
        const __m512i c = _mm512_loadu_si512(source + 128);
        const __m512i d = _mm512_loadu_si512(source + 192);
        _mm512_storeu_si512(destination, a);
        _mm512_storeu_si512(destination + 64, b);
        _mm512_storeu_si512(destination + 128, c);
        _mm512_storeu_si512(destination + 192, d);
    }
    for (; count >= 64; count -= 64, source += 64, destination += 64) {
        _mm512_storeu_si512(destination, _mm512_loadu_si512(source));
    }
    if (count != 0) _mm512_storeu_si512(last_destination, _mm512_loadu_si512(last_source));
}
