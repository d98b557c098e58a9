// The run encoder of gray ink rows on the AVX2 road: a bit per pixel for 32 pixels at a time (black where
// max(ink, t) == ink), every bit that differs from its left neighbour a run boundary; the SSE2 road does
// the rest. Runs are what the pixels say, so they are the SSE2 road's.
#include "toolset/avx2rows.h"
#include <immintrin.h>

namespace Image {

int EncodeInkRowAvx2(const uint8_t* ink, int16_t*& out, int width, uint8_t threshold, unsigned& previous)
{
    const __m256i limit = _mm256_set1_epi8(static_cast<char>(threshold));
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ink + x));
        const unsigned black = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(v, limit), v)));
        unsigned boundaries = black ^ ((black << 1) | previous);
        previous = black >> 31;
        while (boundaries != 0) {
            *out++ = static_cast<int16_t>(x + __builtin_ctz(boundaries));
            boundaries &= boundaries - 1;
        }
    }
    return x;
}

} // namespace Image
