// The run encoder of gray ink rows on the AVX2 road: a bit per pixel for 32 pixels at a time (black where
// max(ink, t) == ink), every bit that differs from its left neighbour a run boundary; then one step of 16
// and single pixels. Runs are what the pixels say, so they are the SSE2 road's.
#include "toolset/avx2rows.h"
#include <immintrin.h>

namespace Image {

namespace {

const int16_t RunEnd = 0x7FFF; // the line terminator's first word, RLE_END

} // namespace

int16_t* EncodeInkRowAvx2(const CGrayColor* ink, int16_t* out, int width, uint8_t threshold)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(ink);
    const __m256i limit = _mm256_set1_epi8(static_cast<char>(threshold));
    uint32_t previous = 0;
    int x = 0;
    const auto emit = [&](uint32_t boundaries) {
        while (boundaries != 0) {
            *out++ = static_cast<int16_t>(x + __builtin_ctz(boundaries));
            boundaries &= boundaries - 1;
        }
    };
    for (; x + 32 <= width; x += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + x));
        const uint32_t black = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(v, limit), v)));
        const uint32_t boundaries = black ^ ((black << 1) | previous);
        previous = black >> 31;
        emit(boundaries);
    }
    if (x + 16 <= width) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + x));
        const __m128i narrowLimit = _mm256_castsi256_si128(limit);
        const uint32_t black = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, narrowLimit), v)));
        const uint32_t boundaries = (black ^ ((black << 1) | previous)) & 0xFFFFu;
        previous = black >> 15;
        emit(boundaries);
        x += 16;
    }
    for (; x < width; ++x) {
        const uint32_t black = bytes[x] >= threshold ? 1u : 0u;
        if (black != previous) {
            *out++ = static_cast<int16_t>(x);
            previous = black;
        }
    }
    if (previous != 0) {
        *out++ = static_cast<int16_t>(width);
    }
    out[0] = RunEnd;
    out[1] = -1;
    return out + 2;
}

} // namespace Image
