// The projective transformation's bicubic warp of gray and RGB images, one template over the pixel type.
#include "projectivewarp.h"
#include <cfloat>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <vector>
#include "toolset/objectmodel.h"

namespace Image {

namespace {

template <int Channels> struct CChannelTraits;
template <> struct CChannelTraits<1> {
    typedef IGrayImageReader TReader;
    typedef IGrayImageWriter TWriter;
};
template <> struct CChannelTraits<3> {
    typedef IRGBImageReader TReader;
    typedef IRGBImageWriter TWriter;
};

// The gray sum of the 4 × 4 pixels from column first of the four rows: each row's four products in 16-bit
// lanes, two rows a multiply-add; the same whole numbers as the scalar sum, added in another order.
inline int32_t GraySum(const uint8_t* const* taps, int first, const int16_t* wxPair, const int32_t* wy)
{
    int32_t bytes[4];
    for (int k = 0; k < 4; ++k) {
        std::memcpy(&bytes[k], taps[k] + first, 4);
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i w = _mm_load_si128(reinterpret_cast<const __m128i*>(wxPair));
    const __m128i r01 = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(bytes[0]), _mm_cvtsi32_si128(bytes[1])), zero);
    const __m128i r23 = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(bytes[2]), _mm_cvtsi32_si128(bytes[3])), zero);
    __m128i s01 = _mm_madd_epi16(r01, w);
    __m128i s23 = _mm_madd_epi16(r23, w);
    s01 = _mm_add_epi32(s01, _mm_srli_epi64(s01, 32)); // row 0 in lane 0, row 1 in lane 2
    s23 = _mm_add_epi32(s23, _mm_srli_epi64(s23, 32));
    return wy[0] * _mm_cvtsi128_si32(s01) + wy[1] * _mm_cvtsi128_si32(_mm_shuffle_epi32(s01, 2))
        + wy[2] * _mm_cvtsi128_si32(s23) + wy[3] * _mm_cvtsi128_si32(_mm_shuffle_epi32(s23, 2));
}

// The RGB pixel from the 4 × 4 pixels from byte first of the four rows: the weighted column sums of each byte
// first (rows interleaved in 16-bit pairs, two rows a multiply-add), then each channel's four columns; the same
// whole numbers as the row-first sum.
inline void RGBPixel(uint8_t* out, const uint8_t* const* taps, int first, const int32_t* wx, const int32_t* wy,
    const uint8_t* clip)
{
    // Each row's 12 bytes as one 8-byte and one 4-byte load, nothing read past them.
    __m128i rows[4];
    for (int k = 0; k < 4; ++k) {
        int64_t head;
        int32_t tail;
        std::memcpy(&head, taps[k] + first, 8);
        std::memcpy(&tail, taps[k] + first + 8, 4);
        rows[k] = _mm_unpacklo_epi64(_mm_cvtsi64_si128(head), _mm_cvtsi32_si128(tail));
    }
    const __m128i zero = _mm_setzero_si128();
    alignas(16) int32_t columns[12];
    __m128i sums[3] = { zero, zero, zero };
    for (int k = 0; k < 4; k += 2) {
        const __m128i w = _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(wy[k + 1]) << 16) | (static_cast<uint32_t>(wy[k]) & 0xFFFF)));
        const __m128i upper = rows[k];
        const __m128i lower = rows[k + 1];
        const __m128i low = _mm_unpacklo_epi8(upper, lower), high = _mm_unpackhi_epi8(upper, lower);
        sums[0] = _mm_add_epi32(sums[0], _mm_madd_epi16(_mm_unpacklo_epi8(low, zero), w));
        sums[1] = _mm_add_epi32(sums[1], _mm_madd_epi16(_mm_unpackhi_epi8(low, zero), w));
        sums[2] = _mm_add_epi32(sums[2], _mm_madd_epi16(_mm_unpacklo_epi8(high, zero), w));
    }
    for (int i = 0; i < 3; ++i) {
        _mm_store_si128(reinterpret_cast<__m128i*>(columns + 4 * i), sums[i]);
    }
    for (int c = 0; c < 3; ++c) {
        out[c] = clip[(wx[0] * columns[c] + wx[1] * columns[3 + c] + wx[2] * columns[6 + c] + wx[3] * columns[9 + c]) >> 16];
    }
}

template <int Channels> void Warp(const IImage* source, IImage* result, const uint8_t* background, const double q[9],
    const CProjectiveTables& tables)
{
    typedef CChannelTraits<Channels> TTraits;
    const LObj::CPtr<IImageInfo> sourceInfo = CheckedPointer(source)->GetImageInfo();
    const int sw = sourceInfo->GetWidth(), sh = sourceInfo->GetHeight();
    if (sw < 1 || sh < 1) {
        LObj::GenerateInternalError("projectivetransformationimpl", 17);
        return;
    }
    const LObj::CPtr<IImageInfo> resultInfo = CheckedPointer(result)->GetImageInfo();
    const int width = resultInfo->GetWidth(), height = resultInfo->GetHeight();
    LObj::CPtr<typename TTraits::TReader> reader;
    LObj::CPtr<typename TTraits::TWriter> writer;
    GetImageReader(source, reader);
    GetImageWriter(result, writer);
    // A projective map may reach any row from any result row.
    std::vector<const uint8_t*> rows(static_cast<size_t>(sh));
    for (int y = 0; y < sh; ++y) {
        rows[static_cast<size_t>(y)] = reinterpret_cast<const uint8_t*>(reader->GetLine(y));
    }
    // Locals throughout: stores of result bytes may alias anything else.
    const uint8_t* const clip = tables.Clip();
    const int32_t* const weights = tables.Weights(0);
    const uint8_t* const* const rowAt = rows.data();
    const double q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3], q4 = q[4], q5 = q[5], q6 = q[6], q7 = q[7], q8 = q[8];
    uint8_t fill[Channels];
    for (int c = 0; c < Channels; ++c) {
        fill[c] = background[c];
    }
    // round(s) lies in [0, side) exactly when s lies in (-0.5, side - 0.5).
    const double highX = sw - 0.5, highY = sh - 0.5;
    for (int y = 0; y < height; ++y) {
        uint8_t* out = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        const double X0 = q1 * y + q2, Y0 = q4 * y + q5, W0 = q7 * y + q8;
        for (int x = 0; x < width; ++x, out += Channels) {
            const double w = q6 * x + W0;
            const double r = 1 / w;
            const double sx = (q0 * x + X0) * r;
            const double sy = (q3 * x + Y0) * r;
            // The 32-bit range of the positions lies wider than the source's half-pixel border; NaN fails too.
            if (!(std::fabs(w) >= DBL_EPSILON) || !(sx > -0.5 && sx < highX && sy > -0.5 && sy < highY)) {
                for (int c = 0; c < Channels; ++c) {
                    out[c] = fill[c];
                }
                continue;
            }
            // Positions above -0.5: the floor is the truncation, less one below 0.
            const int ix = static_cast<int>(sx) - (sx < 0 ? 1 : 0), iy = static_cast<int>(sy) - (sy < 0 ? 1 : 0);
            const int px = static_cast<int>((sx - ix) * 256);
            const int32_t* wx = weights + 4 * px;
            const int32_t* wy = weights + 4 * static_cast<int>((sy - iy) * 256);
            if (ix >= 1 && iy >= 1 && ix < sw - 2 && iy < sh - 2) {
                // All 4 × 4 pixels inside: no repeated border.
                const uint8_t* const* tapRows = rowAt + (iy - 1);
                const int first = (ix - 1) * Channels;
                if (Channels == 1) {
                    out[0] = clip[GraySum(tapRows, first, tables.WeightPairs(px), wy) >> 16];
                } else {
                    RGBPixel(out, tapRows, first, wx, wy, clip);
                }
                continue;
            }
            int columns[4];
            const uint8_t* taps[4];
            for (int k = 0; k < 4; ++k) {
                columns[k] = std::min(std::max(ix - 1 + k, 0), sw - 1) * Channels;
                taps[k] = rowAt[std::min(std::max(iy - 1 + k, 0), sh - 1)];
            }
            for (int c = 0; c < Channels; ++c) {
                int32_t sum = 0;
                for (int k = 0; k < 4; ++k) {
                    const uint8_t* row = taps[k] + c;
                    sum += wy[k] * (wx[0] * row[columns[0]] + wx[1] * row[columns[1]] + wx[2] * row[columns[2]]
                        + wx[3] * row[columns[3]]);
                }
                out[c] = clip[sum >> 16];
            }
        }
        writer->ReleaseLine(y);
    }
    for (int y = 0; y < sh; ++y) {
        reader->ReleaseLine(y);
    }
}

} // namespace

CProjectiveTables::CProjectiveTables()
{
    for (int i = 0; i < 768; ++i) {
        clip[i] = static_cast<uint8_t>(std::min(std::max(i - 256, 0), 255));
    }
    for (int p = 0; p <= 256; ++p) {
        for (int t = -1; t <= 2; ++t) {
            weights[p][t + 1] = RoundToInt(Kernel(t - p / 256.0) * 256);
            pairs[p][t + 1] = pairs[p][t + 5] = static_cast<int16_t>(weights[p][t + 1]);
        }
    }
}

double CProjectiveTables::Kernel(double x)
{
    const double a = std::fabs(x);
    if (a < 1) {
        return 0.75 * a * a * a - 1.5 * a * a + 0.8333333333333333;
    }
    if (a < 2) {
        return 3 * a * a - 0.5833333333333333 * a * a * a - 5 * a + 2.6666666666666665;
    }
    return 0;
}

void WarpProjectiveGray(const IImage* source, IImage* result, uint8_t background, const double q[9],
    const CProjectiveTables& tables)
{
    Warp<1>(source, result, &background, q, tables);
}

void WarpProjectiveRGB(const IImage* source, IImage* result, const CRGBColor& background, const double q[9],
    const CProjectiveTables& tables)
{
    const uint8_t bgr[3] = { background.Blue, background.Green, background.Red };
    Warp<3>(source, result, bgr, q, tables);
}

} // namespace Image
