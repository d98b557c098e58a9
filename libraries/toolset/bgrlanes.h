// Sixteen B, G, R pixels (48 bytes) to three planes of 16 bytes and back, in SSE2 alone. One round unpacks the
// three registers as (a, high of b), (high of a, c), (b, high of c); four rounds take the interleaved bytes to the
// planes and nineteen bring the planes back, since the round has order 23 on these 48 positions.
#pragma once
#include <cstdint>
#include <emmintrin.h>

namespace Image {

inline void BGRLanesRound(__m128i& a, __m128i& b, __m128i& c)
{
    const __m128i next0 = _mm_unpacklo_epi8(a, _mm_unpackhi_epi64(b, b));
    const __m128i next1 = _mm_unpacklo_epi8(_mm_unpackhi_epi64(a, a), c);
    const __m128i next2 = _mm_unpacklo_epi8(b, _mm_unpackhi_epi64(c, c));
    a = next0;
    b = next1;
    c = next2;
}

inline void LoadBGR16(const uint8_t* pixels, __m128i& blue, __m128i& green, __m128i& red)
{
    blue = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    green = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16));
    red = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 32));
    for (int round = 0; round < 4; ++round) {
        BGRLanesRound(blue, green, red);
    }
}

inline void StoreBGR16(__m128i blue, __m128i green, __m128i red, uint8_t* pixels)
{
    for (int round = 0; round < 19; ++round) {
        BGRLanesRound(blue, green, red);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), blue);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 16), green);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 32), red);
}

} // namespace Image
