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
            const int32_t* wx = weights + 4 * static_cast<int>((sx - ix) * 256);
            const int32_t* wy = weights + 4 * static_cast<int>((sy - iy) * 256);
            if (ix >= 1 && iy >= 1 && ix < sw - 2 && iy < sh - 2) {
                // All 4 × 4 pixels inside: no repeated border.
                const uint8_t* const* tapRows = rowAt + (iy - 1);
                const int first = (ix - 1) * Channels;
#pragma GCC unroll 3
                for (int c = 0; c < Channels; ++c) {
                    int32_t sum = 0;
#pragma GCC unroll 4
                    for (int k = 0; k < 4; ++k) {
                        const uint8_t* p = tapRows[k] + first + c;
                        sum += wy[k] * (wx[0] * p[0] + wx[1] * p[Channels] + wx[2] * p[2 * Channels] + wx[3] * p[3 * Channels]);
                    }
                    out[c] = clip[sum >> 16];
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
