// The perspective fixer's warp of gray and RGB images, one template over the pixel type.
#include "perspectivewarp.h"
#include <algorithm>
#include <cstdint>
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

// Where a result pixel samples: the cell (ix, iy) and the Q15 fractions; iy = -1 for the background.
struct CSample {
    int32_t Ix;
    int32_t Iy;
    int32_t Fx;
    int32_t Fy;
};

// Pixels walked at a time: the samples stay in the first-level cache.
const int ChunkPixels = 128;

// The incremental walk of the back map over count pixels, continuing X, Y and D. No call inside, so that the
// three sums stay in registers.
inline void WalkChunk(CSample* samples, int count, double& walkX, double& walkY, double& walkD, double a0, double a3,
    double a6, unsigned lastX, unsigned lastY)
{
    double X = walkX, Y = walkY, D = walkD;
    for (int i = 0; i < count; ++i) {
        const double r = 1 / D;
        const double sx = r * X;
        const double sy = r * Y;
        X += a0;
        Y += a3;
        D += a6;
        CSample& sample = samples[i];
        sample.Iy = -1;
        if (!(sx > -2147483648.0 && sx < 2147483647.0 && sy > -2147483648.0 && sy < 2147483647.0)) {
            continue;
        }
        const int ix = static_cast<int>(sx);
        const int iy = static_cast<int>(sy);
        if (static_cast<unsigned>(ix) > lastX || static_cast<unsigned>(iy) > lastY) {
            continue;
        }
        sample.Ix = ix;
        sample.Iy = iy;
        // The low 15 bits of the truncated product; for a coordinate in (-1, 0) that is 1 + the coordinate.
        sample.Fx = static_cast<int>(static_cast<int64_t>(sx * 32768) & 0x7FFF);
        sample.Fy = static_cast<int>(static_cast<int64_t>(sy * 32768) & 0x7FFF);
    }
    walkX = X;
    walkY = Y;
    walkD = D;
}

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
    double X = a[1] * y + a[2];
    double Y = a[4] * y + a[5];
    double D = a[7] * y + 1;
    const unsigned lastX = static_cast<unsigned>(sourceWidth - 2), lastY = static_cast<unsigned>(sourceHeight - 2);
    CSample samples[ChunkPixels];
    for (int x0 = 0; x0 < width; x0 += ChunkPixels) {
        const int count = std::min(ChunkPixels, width - x0);
        WalkChunk(samples, count, X, Y, D, a[0], a[3], a[6], lastX, lastY);
        for (int i = 0; i < count; ++i, out += channels) {
            const CSample& sample = samples[i];
            if (sample.Iy < 0) {
                PutBackground<channels>(out, background);
                continue;
            }
            if (sample.Iy != pair) {
                reader->ReleaseLine(pair);
                reader->ReleaseLine(pair + 1);
                pair = sample.Iy;
                r0 = reinterpret_cast<const uint8_t*>(reader->GetLine(pair));
                r1 = reinterpret_cast<const uint8_t*>(reader->GetLine(pair + 1));
            }
            const int fx = sample.Fx, fy = sample.Fy;
            const int w00 = ((32768 - fx) * (32768 - fy)) >> 15;
            const int w01 = (fx * (32768 - fy)) >> 15;
            const int w10 = ((32768 - fx) * fy) >> 15;
            const int w11 = (fx * fy) >> 15;
            const uint8_t* p0 = r0 + sample.Ix * channels;
            const uint8_t* p1 = r1 + sample.Ix * channels;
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
