// The projective transformation's bicubic warp of gray and RGB images, one template over the pixel type.
#include "projectivewarp.h"
#include <cfloat>
#include <cmath>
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
    const uint8_t* clip = tables.Clip();
    // round(s) lies in [0, side) exactly when s lies in (-0.5, side - 0.5).
    const double highX = sw - 0.5, highY = sh - 0.5;
    for (int y = 0; y < height; ++y) {
        uint8_t* out = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        const double X0 = q[1] * y + q[2], Y0 = q[4] * y + q[5], W0 = q[7] * y + q[8];
        for (int x = 0; x < width; ++x, out += Channels) {
            const double w = q[6] * x + W0;
            const double r = 1 / w;
            const double sx = (q[0] * x + X0) * r;
            const double sy = (q[3] * x + Y0) * r;
            // The 32-bit range of the positions lies wider than the source's half-pixel border; NaN fails too.
            if (!(std::fabs(w) >= DBL_EPSILON) || !(sx > -0.5 && sx < highX && sy > -0.5 && sy < highY)) {
                for (int c = 0; c < Channels; ++c) {
                    out[c] = background[c];
                }
                continue;
            }
            const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
            const int32_t* wx = tables.Weights(static_cast<int>((sx - ix) * 256));
            const int32_t* wy = tables.Weights(static_cast<int>((sy - iy) * 256));
            int columns[4];
            const uint8_t* taps[4];
            for (int k = 0; k < 4; ++k) {
                columns[k] = std::min(std::max(ix - 1 + k, 0), sw - 1) * Channels;
                taps[k] = rows[static_cast<size_t>(std::min(std::max(iy - 1 + k, 0), sh - 1))];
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
