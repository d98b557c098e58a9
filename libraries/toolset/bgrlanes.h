// Sixteen B, G, R pixels (48 bytes) to three planes of 16 bytes and back, in SSE2 alone. Loading: one round
// unpacks the three registers as (a, high of b), (high of a, c), (b, high of c), and four rounds take the
// interleaved bytes to the planes. Storing: the pixels as 32-bit words, four at a time packed to 12 bytes.
#pragma once
#include <cstdint>
#include <cstring>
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

namespace BGRLanes {

// Four pixels B, G, R, 0 in 32-bit lanes to their 12 bytes at the start of the register.
inline __m128i PackFour(__m128i pixels)
{
    const __m128i first = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
    const __m128i second = _mm_set_epi32(0x0000FFFF, static_cast<int>(0xFF000000u), 0x0000FFFF, static_cast<int>(0xFF000000u));
    const __m128i lanes = _mm_or_si128(_mm_and_si128(pixels, first), _mm_and_si128(_mm_srli_epi64(pixels, 8), second));
    const __m128i low = _mm_set_epi32(0, 0, 0x0000FFFF, -1);
    return _mm_or_si128(_mm_and_si128(lanes, low), _mm_srli_si128(_mm_andnot_si128(low, lanes), 2));
}

} // namespace BGRLanes

// The planes back to 48 bytes: pixels as B, G, R, 0 words by unpacking, each four packed to 12 bytes; the
// overlapping stores leave nothing written past the 48.
inline void StoreBGR16(__m128i blue, __m128i green, __m128i red, uint8_t* pixels)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bgLow = _mm_unpacklo_epi8(blue, green), bgHigh = _mm_unpackhi_epi8(blue, green);
    const __m128i rLow = _mm_unpacklo_epi8(red, zero), rHigh = _mm_unpackhi_epi8(red, zero);
    const __m128i quads[4] = { _mm_unpacklo_epi16(bgLow, rLow), _mm_unpackhi_epi16(bgLow, rLow),
        _mm_unpacklo_epi16(bgHigh, rHigh), _mm_unpackhi_epi16(bgHigh, rHigh) };
    for (int q = 0; q < 3; ++q) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 12 * q), BGRLanes::PackFour(quads[q]));
    }
    const __m128i last = BGRLanes::PackFour(quads[3]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + 36), last);
    const int tail = _mm_cvtsi128_si32(_mm_srli_si128(last, 8));
    std::memcpy(pixels + 44, &tail, 4);
}

} // namespace Image
