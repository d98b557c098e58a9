// Row reversal of the left-to-right mirror; gray rows 16 pixels at a time through SSE2 registers, RGB pixels
// as 4-byte words.
#include "mirrorimagehorizontally.h"
#include <cstring>
#include <emmintrin.h>

namespace Image {

namespace {

// The 16 bytes in reverse order: dwords reversed, then the words inside each dword, then the bytes of each word.
inline __m128i ReverseBytes(__m128i v)
{
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

} // namespace

void ReversePixels(const CGrayColor* source, CGrayColor* out, int width)
{
    if (width < 16) {
        ReversePixelsScalar(source, out, width);
        return;
    }
    const uint8_t* in = reinterpret_cast<const uint8_t*>(source);
    uint8_t* to = reinterpret_cast<uint8_t*>(out);
    // The last block is moved back to end at the row's end; the overlap rewrites equal values.
    for (int x = 0; x < width; x += 16) {
        const int at = std::min(x, width - 16);
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + width - 16 - at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), ReverseBytes(v));
    }
}

void ReversePixels(const CRGBColor* source, CRGBColor* out, int width)
{
    const uint8_t* in = reinterpret_cast<const uint8_t*>(source);
    uint8_t* to = reinterpret_cast<uint8_t*>(out);
    // Pixels move as 4-byte words, read from one byte before the pixel so that the word stays inside the row;
    // each word's last byte lands on the next result pixel, written after it, so only the last one goes alone.
    int x = 0;
    for (; x < width - 1; ++x) {
        uint32_t word;
        std::memcpy(&word, in + 3 * (width - 1 - x) - 1, sizeof(word));
        word >>= 8;
        std::memcpy(to + 3 * x, &word, sizeof(word));
    }
    for (; x < width; ++x) {
        out[x] = source[width - 1 - x];
    }
}

} // namespace Image
