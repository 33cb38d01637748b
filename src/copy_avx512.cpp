// CopyBytes with AVX-512: 64 bytes a step, the last ones with a masked load
// and store. Compiled for AVX-512 function by function.
#include <immintrin.h>

#include "avx512_lanes.h"
#include "kernels.h"

EBCDIC_AVX512BW void CopyBytesAvx512(unsigned char* destination, const unsigned char* source,
                                     std::size_t count) {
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
    if (count == 0) return;
    const __mmask64 lanes = LanesBelow(count);
    _mm512_mask_storeu_epi8(destination, lanes, _mm512_maskz_loadu_epi8(lanes, source));
}
