// The perspective fixer's warp of gray and RGB images, one template over the pixel type.
#include "perspectivewarp.h"
#include <algorithm>
#include <cstdint>
#include <emmintrin.h>
#include "common/runbyname.h"

namespace Image {

namespace {

template <class TPixel> struct CWarpTraits;
template <> struct CWarpTraits<CGrayColor> {
    typedef IGrayImageReader TReader;
    typedef IGrayImageWriter TWriter;
    static const int Channels = 1;
};
template <> struct CWarpTraits<CRGBColor> {
    typedef IRGBImageReader TReader;
    typedef IRGBImageWriter TWriter;
    static const int Channels = 3;
};

LObj::CPtr<IImage> CreateEmpty(const IImageInfo* info, const CSize& size, int resolution, const CGrayColor*)
{
    return CreateEmptyGrayImage(info, size, resolution);
}
LObj::CPtr<IImage> CreateEmpty(const IImageInfo* info, const CSize& size, int resolution, const CRGBColor*)
{
    return CreateEmptyRGBImage(info, size, resolution);
}

template <int Channels> inline void PutBackground(uint8_t* out, const uint8_t* background)
{
    for (int c = 0; c < Channels; ++c) {
        out[c] = background[c];
    }
}

} // namespace

void WalkWarpSamplesScalar(CWarpSamples& samples, int count, CWarpWalk& walk)
{
    double X = walk.X, Y = walk.Y, D = walk.D;
    const unsigned lastX = static_cast<unsigned>(walk.LastX), lastY = static_cast<unsigned>(walk.LastY);
    for (int i = 0; i < count; ++i) {
        const double r = 1 / D;
        const double sx = r * X;
        const double sy = r * Y;
        X += walk.A0;
        Y += walk.A3;
        D += walk.A6;
        samples.Iy[i] = -1;
        if (!(sx > -2147483648.0 && sx < 2147483647.0 && sy > -2147483648.0 && sy < 2147483647.0)) {
            continue;
        }
        const int ix = static_cast<int>(sx);
        const int iy = static_cast<int>(sy);
        if (static_cast<unsigned>(ix) > lastX || static_cast<unsigned>(iy) > lastY) {
            continue;
        }
        samples.Ix[i] = ix;
        samples.Iy[i] = iy;
        // The low 15 bits of the truncated product; for a coordinate in (-1, 0) that is 1 + the coordinate.
        const int fx = static_cast<int>(static_cast<int64_t>(sx * 32768) & 0x7FFF);
        const int fy = static_cast<int>(static_cast<int64_t>(sy * 32768) & 0x7FFF);
        samples.W00[i] = ((32768 - fx) * (32768 - fy)) >> 15;
        samples.W01[i] = (fx * (32768 - fy)) >> 15;
        samples.W10[i] = ((32768 - fx) * fy) >> 15;
        samples.W11[i] = (fx * fy) >> 15;
    }
    walk.X = X;
    walk.Y = Y;
    walk.D = D;
}

// The sums X, Y and D first, one after the other as the walk adds them; then two pixels a step. The
// reciprocal, the products and the truncations are the scalar ones lane by lane, so the bytes are the same.
// The fraction comes from sx - trunc(sx), exact, times 32768, exact: its truncation has the low 15 bits of the
// truncated sx·32768 without a 64-bit conversion.
void WalkWarpSamples(CWarpSamples& samples, int count, CWarpWalk& walk)
{
    alignas(16) double xs[WarpChunkPixels + 1], ys[WarpChunkPixels + 1], ds[WarpChunkPixels + 1];
    // The fractions, up to the next eight pixels.
    alignas(16) int32_t fxs[WarpChunkPixels] = {}, fys[WarpChunkPixels] = {};
    double X = walk.X, Y = walk.Y, D = walk.D;
    for (int i = 0; i < count; ++i) {
        xs[i] = X;
        ys[i] = Y;
        ds[i] = D;
        X += walk.A0;
        Y += walk.A3;
        D += walk.A6;
    }
    xs[count] = ys[count] = 0;
    ds[count] = 1; // an odd count's last lane, computed and not kept
    walk.X = X;
    walk.Y = Y;
    walk.D = D;
    // trunc(s) lies in [0, last] exactly when s lies in (-1, last + 1); that also keeps s in the 32-bit range and
    // refuses NaN.
    const __m128d one = _mm_set1_pd(1.0), low = _mm_set1_pd(-1.0);
    const __m128d highX = _mm_set1_pd(walk.LastX + 1.0), highY = _mm_set1_pd(walk.LastY + 1.0);
    const __m128d scale = _mm_set1_pd(32768.0);
    const __m128i minusOne = _mm_set1_epi32(-1), fraction = _mm_set1_epi32(0x7FFF);
    for (int i = 0; i < count; i += 2) {
        const __m128d r = _mm_div_pd(one, _mm_load_pd(ds + i));
        const __m128d sx = _mm_mul_pd(r, _mm_load_pd(xs + i));
        const __m128d sy = _mm_mul_pd(r, _mm_load_pd(ys + i));
        const __m128d inside = _mm_and_pd(_mm_and_pd(_mm_cmpgt_pd(sx, low), _mm_cmplt_pd(sx, highX)),
            _mm_and_pd(_mm_cmpgt_pd(sy, low), _mm_cmplt_pd(sy, highY)));
        const __m128i valid = _mm_shuffle_epi32(_mm_castpd_si128(inside), _MM_SHUFFLE(2, 0, 2, 0));
        const __m128i x32 = _mm_cvttpd_epi32(sx), y32 = _mm_cvttpd_epi32(sy);
        const __m128i fx32 = _mm_and_si128(_mm_cvttpd_epi32(_mm_mul_pd(_mm_sub_pd(sx, _mm_cvtepi32_pd(x32)), scale)), fraction);
        const __m128i fy32 = _mm_and_si128(_mm_cvttpd_epi32(_mm_mul_pd(_mm_sub_pd(sy, _mm_cvtepi32_pd(y32)), scale)), fraction);
        // An odd count's last step writes one element past it, still inside the arrays.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(samples.Ix + i), x32);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(samples.Iy + i),
            _mm_or_si128(_mm_and_si128(valid, y32), _mm_andnot_si128(valid, minusOne)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(fxs + i), fx32);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(fys + i), fy32);
    }
    // The weights eight pixels a step in 16 bits: (a·b) >> 15 is twice the high half of the product and the top
    // bit of its low half; a and b are 32768 - f or f, at most 32768, so every weight fits unsigned.
    const __m128i whole = _mm_set1_epi16(static_cast<short>(0x8000)), zero16 = _mm_setzero_si128();
    for (int i = 0; i < count; i += 8) {
        const __m128i fx = _mm_packs_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(fxs + i)),
            _mm_load_si128(reinterpret_cast<const __m128i*>(fxs + i + 4)));
        const __m128i fy = _mm_packs_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(fys + i)),
            _mm_load_si128(reinterpret_cast<const __m128i*>(fys + i + 4)));
        const __m128i gx = _mm_sub_epi16(whole, fx), gy = _mm_sub_epi16(whole, fy);
        const __m128i products[4][2] = { { gx, gy }, { fx, gy }, { gx, fy }, { fx, fy } };
        int32_t* const targets[4] = { samples.W00, samples.W01, samples.W10, samples.W11 };
        for (int k = 0; k < 4; ++k) {
            const __m128i a = products[k][0], b = products[k][1];
            const __m128i w = _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epu16(a, b), 1), _mm_srli_epi16(_mm_mullo_epi16(a, b), 15));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(targets[k] + i), _mm_unpacklo_epi16(w, zero16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(targets[k] + i + 4), _mm_unpackhi_epi16(w, zero16));
        }
    }
}

namespace {

// One result row: the walk in chunks, then the samples interpolated, the row pair changed only when the
// sampled row does. The open pair and its rows live in locals: stores of result bytes may alias anything else.
template <class TPixel> void WarpRow(uint8_t* out, int width, int y, const double a[8], int sourceWidth,
    int sourceHeight, const uint8_t* backgroundBytes, typename CWarpTraits<TPixel>::TReader* reader, int& openPair)
{
    const int channels = CWarpTraits<TPixel>::Channels;
    uint8_t background[channels];
    for (int c = 0; c < channels; ++c) {
        background[c] = backgroundBytes[c];
    }
    int pair = openPair;
    const uint8_t* r0 = reinterpret_cast<const uint8_t*>(reader->GetLine(pair));
    const uint8_t* r1 = reinterpret_cast<const uint8_t*>(reader->GetLine(pair + 1));
    CWarpWalk walk = { a[1] * y + a[2], a[4] * y + a[5], a[7] * y + 1, a[0], a[3], a[6], sourceWidth - 2,
        sourceHeight - 2 };
    CWarpSamples samples;
    for (int x0 = 0; x0 < width; x0 += WarpChunkPixels) {
        const int count = std::min(WarpChunkPixels, width - x0);
        WalkWarpSamples(samples, count, walk);
        for (int i = 0; i < count; ++i, out += channels) {
            const int iy = samples.Iy[i];
            if (iy < 0) {
                PutBackground<channels>(out, background);
                continue;
            }
            if (iy != pair) {
                reader->ReleaseLine(pair);
                reader->ReleaseLine(pair + 1);
                pair = iy;
                r0 = reinterpret_cast<const uint8_t*>(reader->GetLine(pair));
                r1 = reinterpret_cast<const uint8_t*>(reader->GetLine(pair + 1));
            }
            const int w00 = samples.W00[i], w01 = samples.W01[i], w10 = samples.W10[i], w11 = samples.W11[i];
            const uint8_t* p0 = r0 + samples.Ix[i] * channels;
            const uint8_t* p1 = r1 + samples.Ix[i] * channels;
#pragma GCC unroll 3
            for (int c = 0; c < channels; ++c) {
                out[c] = static_cast<uint8_t>(
                    (p0[c] * w00 + p0[c + channels] * w01 + p1[c] * w10 + p1[c + channels] * w11 + 16384) >> 15);
            }
        }
    }
    openPair = pair;
}

template <class TPixel>
void Warp(LObj::CPtr<IImage>& result, const IImage* image, const double a[8], const CSize& size, const uint8_t* background)
{
    typedef CWarpTraits<TPixel> TTraits;
    const LObj::CPtr<IImageInfo> info = CheckedPointer(image)->GetImageInfo();
    const int resolution = GetResolution(info.Ptr());
    const int sourceWidth = info->GetWidth();
    const int sourceHeight = info->GetHeight();
    LObj::CPtr<IImage> warped = CreateEmpty(info.Ptr(), size, resolution, static_cast<const TPixel*>(nullptr));
    LObj::CPtr<typename TTraits::TReader> reader;
    LObj::CPtr<typename TTraits::TWriter> writer;
    GetImageReader(image, reader);
    GetImageWriter(warped.Ptr(), writer);
    // A source narrower or lower than 2 pixels has no cell to sample.
    const bool sampled = sourceWidth >= 2 && sourceHeight >= 2;
    for (int y = 0; y < size.Height; ++y) {
        uint8_t* out = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        if (sampled) {
            // Every result row starts with rows 0 and 1 open.
            int pair = 0;
            WarpRow<TPixel>(out, size.Width, y, a, sourceWidth, sourceHeight, background, reader.Ptr(), pair);
            reader->ReleaseLine(pair);
            reader->ReleaseLine(pair + 1);
        } else {
            for (int x = 0; x < size.Width; ++x) {
                PutBackground<TTraits::Channels>(out + x * TTraits::Channels, background);
            }
        }
        writer->ReleaseLine(y);
    }
    result = warped;
}

} // namespace

void WarpGray(LObj::CPtr<IImage>& result, const IImage* image, const double a[8], const CSize& size, uint8_t background)
{
    Warp<CGrayColor>(result, image, a, size, &background);
}

void WarpRGB(LObj::CPtr<IImage>& result, const IImage* image, const double a[8], const CSize& size,
    const CRGBColor& background)
{
    const uint8_t bgr[3] = { background.Blue, background.Green, background.Red };
    Warp<CRGBColor>(result, image, a, size, bgr);
}

} // namespace Image
