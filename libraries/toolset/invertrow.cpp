// Byte inversion with SSE2 (the x86-64 baseline): a vector of 255s minus 16 unaligned bytes at a time, the
// last step ending at the run's end; on the AVX2 road 32 at a time (invertrowavx2.cpp).
#include "toolset/invertrow.h"
#include <emmintrin.h>
#include <algorithm>
#include <cstring>
#include "tesselapi.h"
#include "toolset/avx2rows.h"
#include "toolset/simdroad.h"

namespace Image {

void InvertBytesScalar(const uint8_t* src, uint8_t* dst, int n)
{
    for (int i = 0; i < n; ++i) {
        dst[i] = static_cast<uint8_t>(255 - src[i]);
    }
}

void InvertBytes(const uint8_t* src, uint8_t* dst, int n)
{
    const int vectorBytes = InvertVectorBytes(n);
    if (vectorBytes == 0) {
        InvertBytesScalar(src, dst, n);
        return;
    }
    const __m128i all = _mm_set1_epi8(static_cast<char>(0xFF));
    const auto step = [&](int i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_sub_epi8(all, v));
    };
    // The 1 to 16 bytes left go as one step over the last 16, loaded before any store so that in place its
    // bytes shared with the steps before are still the source's; they get the same values twice.
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 16));
    // On the AVX2 road its steps first, then at most one of 16 here.
    int i = Simd::UseAvx2() ? InvertBytesAvx2(src, dst, vectorBytes) : 0;
    // Four steps a round keep more loads in flight; the steps and their bytes are the same.
    for (; i + 64 <= vectorBytes; i += 64) {
        step(i);
        step(i + 16);
        step(i + 32);
        step(i + 48);
    }
    for (; i < vectorBytes; i += 16) {
        step(i);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 16), _mm_sub_epi8(all, last));
}

void InvertRowInRegion(const uint8_t* src, const int16_t* line, uint8_t* out, int width, int pixelBytes)
{
    while (line[0] != RLE_END && line[1] <= 0) {
        line += 2;
    }
    int x = 0;
    for (; line[0] != RLE_END && line[0] < width; line += 2) {
        const int start = line[0];
        const int end = line[1];
        if (start >= end) {
            LObj::GenerateInternalError("invert", 50);
            return;
        }
        if (start > x) {
            std::memcpy(out + x * pixelBytes, src + x * pixelBytes, static_cast<size_t>(start - x) * pixelBytes);
        }
        const int from = std::max(start, 0);
        const int to = std::min(width, end);
        InvertBytes(src + from * pixelBytes, out + from * pixelBytes, (to - from) * pixelBytes);
        x = end;
    }
    if (x < width) {
        std::memcpy(out + x * pixelBytes, src + x * pixelBytes, static_cast<size_t>(width - x) * pixelBytes);
    }
}

} // namespace Image
