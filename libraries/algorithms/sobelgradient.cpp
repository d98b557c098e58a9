// Sobel gradient planes by separable sums and table look-up: no root and no arctangent per pixel. Inner pixels
// go 8 a step with the root in single precision and the direction by integer comparisons, the same bytes as the
// tables give (the scalar twin, Vector false).
#include "sobelgradient.h"
#include <algorithm>
#include <emmintrin.h>
#include "toolset/denoiselookuptables.h"

namespace Image {

// Sums reach at most 4 * 255 = 1020, so 16 bits hold them. Both planes use the source's Stride as
// row step, so one row offset serves source, sums and results. The buffers may hold sums of an
// earlier plane; the entries read later are written anew.
void CSobelGradient::ComputeSums()
{
    const size_t size = static_cast<size_t>(Height) * Stride;
    // Entries beyond the width of a row are never read.
    horizontal.resize(size);
    vertical.resize(size);
    if (Width <= 0 || Height <= 0) {
        return;
    }
    for (int y = 0; y < Height; ++y) {
        const uint8_t* row = Source + static_cast<size_t>(y) * Stride;
        const uint8_t* above = y > 0 ? row - Stride : row;
        const uint8_t* below = y + 1 < Height ? row + Stride : row;
        uint16_t* h = horizontal.data() + static_cast<size_t>(y) * Stride;
        uint16_t* v = vertical.data() + static_cast<size_t>(y) * Stride;
        const __m128i zero = _mm_setzero_si128();
        auto widen = [zero](const uint8_t* p) { return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero); };
        int x = 0;
        for (; Vector && x + 8 <= Width; x += 8) {
            const __m128i centre = widen(row + x);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x),
                _mm_add_epi16(_mm_add_epi16(widen(above + x), widen(below + x)), _mm_add_epi16(centre, centre)));
        }
        for (; x < Width; ++x) {
            v[x] = static_cast<uint16_t>(above[x] + 2 * row[x] + below[x]);
        }
        if (Width == 1) {
            h[0] = static_cast<uint16_t>(4 * row[0]);
            continue;
        }
        // The missing left neighbour is the pixel itself, so its weights 1 and 2 add up to 3. A
        // single column has no second pixel to read and is handled above.
        h[0] = static_cast<uint16_t>(3 * row[0] + row[1]);
        x = 1;
        // The right neighbours of 8 pixels reach row[x + 8], hence 9 rather than 8: for Width 10
        // one step covers x = 1..8, and the scalar lines do x = 0 and 9.
        for (; Vector && x + 9 <= Width; x += 8) {
            const __m128i centre = widen(row + x);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(h + x),
                _mm_add_epi16(_mm_add_epi16(widen(row + x - 1), widen(row + x + 1)), _mm_add_epi16(centre, centre)));
        }
        for (; x + 1 < Width; ++x) {
            h[x] = static_cast<uint16_t>(row[x - 1] + 2 * row[x] + row[x + 1]);
        }
        h[Width - 1] = static_cast<uint16_t>(row[Width - 2] + 3 * row[Width - 1]);
    }
}

namespace {

// Truncation toward zero of v / 4 in 16-bit lanes.
inline __m128i QuarterTowardZero(__m128i v)
{
    // An arithmetic shift alone rounds down, so negative lanes first get 3 added: -5 becomes -2
    // and then -1, as -5 / 4 does in the scalar code. Without it the result would be -2.
    return _mm_srai_epi16(_mm_add_epi16(v, _mm_and_si128(_mm_srai_epi16(v, 15), _mm_set1_epi16(3))), 2);
}

inline __m128i Absolute16(__m128i v)
{
    const __m128i sign = _mm_srai_epi16(v, 15);
    return _mm_sub_epi16(_mm_xor_si128(v, sign), sign);
}

// a * 27146 > b * 65536 in 32-bit lanes, for 8 pairs of 16-bit a, b in 0..255: 27146 / 65536 stands for
// 0.41421356237309503 with the same answer for every such pair.
inline __m128i TangentAbove(__m128i a, __m128i b)
{
    const __m128i factor = _mm_set1_epi32(27146);
    const __m128i zero = _mm_setzero_si128();
    // Pairing a with a zero high half makes madd a plain 32-bit product, and a zero low half under
    // b gives b * 65536. For a = 100, b = 41 passes (2714600 > 2686976) and b = 42 does not.
    const __m128i low = _mm_cmpgt_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, zero), factor), _mm_unpacklo_epi16(zero, b));
    const __m128i high = _mm_cmpgt_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, zero), factor), _mm_unpackhi_epi16(zero, b));
    return _mm_packs_epi32(low, high);
}

// Magnitude and direction codes of 8 gradients; the root of n < 10,000 in single precision truncates exactly.
inline void GradientCodes(__m128i gx, __m128i gy, uint8_t* magnitude, uint8_t* direction)
{
    // Interleaving gx with gy lets madd return gx * gx + gy * gy, at most 130050, in 32 bits;
    // 16-bit lanes could not hold it.
    const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi16(gx, gy), _mm_unpacklo_epi16(gx, gy));
    const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi16(gx, gy), _mm_unpackhi_epi16(gx, gy));
    // Larger sums are cut to 9999, whose root truncates to 99, matching the clamp of the scalar
    // path.
    const __m128 limit = _mm_set1_ps(9999.0f);
    const __m128i rootLow = _mm_cvttps_epi32(_mm_sqrt_ps(_mm_min_ps(_mm_cvtepi32_ps(low), limit)));
    const __m128i rootHigh = _mm_cvttps_epi32(_mm_sqrt_ps(_mm_min_ps(_mm_cvtepi32_ps(high), limit)));
    const __m128i roots = _mm_packs_epi32(rootLow, rootHigh);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(magnitude), _mm_packus_epi16(roots, roots));
    const __m128i ax = Absolute16(gx), ay = Absolute16(gy);
    const __m128i zero = _mm_setzero_si128();
    const __m128i vertical = TangentAbove(ay, ax);
    const __m128i horizontal = _mm_or_si128(TangentAbove(ax, ay),
        _mm_and_si128(_mm_cmpeq_epi16(gx, zero), _mm_cmpeq_epi16(gy, zero)));
    // Left with both non-zero: 3 when their signs differ, else 1.
    const __m128i differ = _mm_srai_epi16(_mm_xor_si128(gx, gy), 15);
    __m128i code = _mm_or_si128(_mm_and_si128(differ, _mm_set1_epi16(3)), _mm_andnot_si128(differ, _mm_set1_epi16(1)));
    // A diagonal code was set in every lane; it is now cleared to 0 where horizontal holds, then
    // replaced by 2 where vertical holds. A lane with a zero gradient falls under one of the two,
    // so its sign test does not count. gx = 10, gy = -8 meets neither and stays 3.
    code = _mm_andnot_si128(horizontal, code);
    code = _mm_or_si128(_mm_and_si128(vertical, _mm_set1_epi16(2)), _mm_andnot_si128(vertical, code));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(direction), _mm_packus_epi16(code, code));
}

} // namespace

// Needs the sums of ComputeSums for the same size and stride; Source is no longer read here.
void CSobelGradient::ComputeMagnitudeAndDirection()
{
    CDenoiseLookupTables& tables = CDenoiseLookupTables::Instance();
    tables.Build();
    const uint8_t* root = tables.SquareRoot();
    const uint8_t* code = tables.Direction();
    for (int y = 0; y < Height; ++y) {
        const size_t rowStart = static_cast<size_t>(y) * Stride;
        const uint16_t* h = horizontal.data() + rowStart;
        const uint16_t* hAbove = y > 0 ? h - Stride : h;
        const uint16_t* hBelow = y + 1 < Height ? h + Stride : h;
        const uint16_t* v = vertical.data() + rowStart;
        uint8_t* magnitude = Magnitude + rowStart;
        uint8_t* direction = Direction + rowStart;
        auto pixel = [&](int x) {
            const int left = x > 0 ? x - 1 : x;
            const int right = x + 1 < Width ? x + 1 : x;
            const int gx = (v[right] - v[left]) / 4;
            const int gy = (hBelow[x] - hAbove[x]) / 4;
            magnitude[x] = root[std::min(gx * gx + gy * gy, 9999)];
            // Differences of the sums lie in -1020..1020, so gx and gy lie in -255..255, and
            // adding 255 makes the index non-negative. A table row is 512 long: gx = -255, gy = 0
            // reads entry 130560.
            direction[x] = code[(gx + 255) + 512 * (gy + 255)];
        };
        int x = 0;
        if (Vector && Width >= 10) {
            pixel(0);
            // The right load ends at v[x + 8], which must lie within the row. The first and last
            // columns go through pixel, which repeats the border sum.
            for (x = 1; x + 8 <= Width - 1; x += 8) {
                const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x - 1));
                const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x + 1));
                const __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hAbove + x));
                const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hBelow + x));
                GradientCodes(QuarterTowardZero(_mm_sub_epi16(right, left)), QuarterTowardZero(_mm_sub_epi16(below, above)),
                    magnitude + x, direction + x);
            }
        }
        for (; x < Width; ++x) {
            pixel(x);
        }
    }
}

void CalculateGradientMagnitudeAndDirection(uint8_t* magnitude, uint8_t* direction, const uint8_t* source,
    int width, int height, int stride)
{
    CSobelGradient gradient;
    CalculateGradientMagnitudeAndDirection(gradient, magnitude, direction, source, width, height, stride);
}

// The context keeps these pointers after the return but does not own them. Vector stays as the
// caller set it. The sums must be complete before the second step, which reads the rows above and
// below.
void CalculateGradientMagnitudeAndDirection(CSobelGradient& gradient, uint8_t* magnitude, uint8_t* direction,
    const uint8_t* source, int width, int height, int stride)
{
    gradient.Magnitude = magnitude;
    gradient.Direction = direction;
    gradient.Source = source;
    gradient.Width = width;
    gradient.Height = height;
    gradient.Stride = stride;
    gradient.ComputeSums();
    gradient.ComputeMagnitudeAndDirection();
}

} // namespace Image
