// The band rules of the denoise filter; every per-pixel step is integer arithmetic and table look-up.
#include "denoisebands.h"
#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include "idenoiseprofile.h"
#include "toolset/denoiselookuptables.h"

namespace Image {

int LowByteOfTruncation(double x)
{
    int value = 0;
    if (std::isnan(x)) {
        value = 0;
    } else if (x >= 2147483647.0) {
        value = INT_MAX;
    } else if (x <= -2147483648.0) {
        value = INT_MIN;
    } else {
        value = static_cast<int>(x);
    }
    return static_cast<int>(static_cast<unsigned>(value) & 255u);
}

int FloorOfLimit(double x)
{
    const double f = std::floor(x);
    if (std::isnan(f)) {
        return 0;
    }
    return f >= 2147483647.0 ? INT_MAX : (f <= -2147483648.0 ? INT_MIN : static_cast<int>(f));
}

void BuildThresholdTable(const IDenoiseProfileChannel* channel, int k, double factor, double divisor, uint8_t table[256])
{
    for (int v = 0; v < 256; ++v) {
        const double s = channel->GetValue(k, std::min(v, 251) / 28);
        table[v] = static_cast<uint8_t>(LowByteOfTruncation(s * factor / divisor + 0.5));
    }
}

void CDenoiseBands::Resize(int width, int height)
{
    const size_t size = static_cast<size_t>(width) * height;
    for (std::vector<uint8_t>* buffer : { &T1, &T2, &Magnitude, &Direction, &S1, &Coh, &S2, &EdgeMarks, &newDirection, &scratch }) {
        buffer->resize(size);
    }
    ParentMask.assign(size / 4 + 1, 0);
    ParentDirection.assign(size, 4);
}

void CDenoiseBands::MeasureNeighbourhoods(int w, int h, const uint8_t* threshold)
{
    const uint8_t* magnitude = Magnitude.data();
    const uint8_t* direction = Direction.data();
    for (int y = 0; y < h; ++y) {
        const int rows[3] = { std::max(y - 1, 0) * w, y * w, std::min(y + 1, h - 1) * w };
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            if (magnitude[i] == 0) {
                S1[i] = Coh[i] = 0;
                newDirection[i] = 4;
                continue;
            }
            const int columns[3] = { std::max(x - 1, 0), x, std::min(x + 1, w - 1) };
            int strong = 0;
            int bins[4] = { 0, 0, 0, 0 };
            for (int row : rows) {
                for (int column : columns) {
                    strong += magnitude[row + column] >= threshold[i] ? 1 : 0;
                    ++bins[direction[row + column] & 3];
                }
            }
            int dominant = 3;
            for (int code = 2; code >= 0; --code) {
                if (bins[code] > bins[dominant]) {
                    dominant = code;
                }
            }
            S1[i] = static_cast<uint8_t>(11 * strong);
            Coh[i] = static_cast<uint8_t>(11 * bins[dominant]);
            newDirection[i] = static_cast<uint8_t>(dominant);
        }
    }
    std::memcpy(Direction.data(), newDirection.data(), static_cast<size_t>(w) * h);
}

void CDenoiseBands::CountStrongNeighbours(int w, int h, const uint8_t* reference)
{
    const uint8_t* magnitude = Magnitude.data();
    for (int y = 0; y < h; ++y) {
        const int rows[3] = { std::max(y - 1, 0) * w, y * w, std::min(y + 1, h - 1) * w };
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            if (magnitude[i] == 0) {
                S2[i] = 0;
                continue;
            }
            const int columns[3] = { std::max(x - 1, 0), x, std::min(x + 1, w - 1) };
            int strong = 0;
            for (int row : rows) {
                for (int column : columns) {
                    strong += magnitude[row + column] >= reference[i] ? 1 : 0;
                }
            }
            S2[i] = static_cast<uint8_t>(11 * strong);
        }
    }
}

void CDenoiseBands::SmoothAlongEdges(uint8_t* band, int w, int h, int passes)
{
    const uint8_t* third = CDenoiseLookupTables::Instance().DivisionByThree();
    const uint8_t* direction = Direction.data();
    uint8_t* out = scratch.data();
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < h; ++y) {
            // On the first and last rows the vertical step is 0, on the first and last columns the horizontal.
            const int dy = y == 0 || y == h - 1 ? 0 : w;
            for (int x = 0; x < w; ++x) {
                const int dx = x == 0 || x == w - 1 ? 0 : 1;
                const int i = y * w + x;
                int a = 0, b = 0;
                switch (direction[i]) {
                case 0: a = -dy; b = dy; break;
                case 1: a = dx - dy; b = dy - dx; break;
                case 2: a = -dx; b = dx; break;
                case 3: a = dx + dy; b = -dx - dy; break;
                default: out[i] = band[i]; continue;
                }
                out[i] = third[band[i] + band[i + a] + band[i + b]];
            }
        }
        std::memcpy(band, out, static_cast<size_t>(w) * h);
    }
}

void CDenoiseBands::DenoiseLumaBand(int k, int w, int h, uint8_t* band, double structure, double divisor, int passes,
    int edgeDensityLimit, int edgeStrengthLimit)
{
    const size_t size = static_cast<size_t>(w) * h;
    if (k > 0) {
        std::memset(EdgeMarks.data(), 0, size);
    }
    CountStrongNeighbours(w, h, T2.data());
    MeasureNeighbourhoods(w, h, T1.data());
    const int p0 = FloorOfLimit(structure * 10000.0);
    const int q0 = divisor != 0.0 ? FloorOfLimit(structure / divisor * 10000.0) : 0;
    const uint8_t* distance = CDenoiseLookupTables::Instance().DistanceFrom127();
    const int parentWidth = w / 2;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            const int p = S1[i] * Coh[i];
            const int j = x / 2 + (y / 2) * parentWidth;
            if (p >= p0) {
                if (k > 0) {
                    EdgeMarks[i] = 1;
                }
                if (p < edgeStrengthLimit && S1[i] > edgeDensityLimit) {
                    Direction[i] = 4;
                }
            } else if (distance[band[i]] < T1[i]) {
                if (ParentMask[j] != 0 && S2[i] * Coh[i] >= q0) {
                    Direction[i] = ParentDirection[j];
                } else {
                    band[i] = 127;
                    Direction[i] = 4;
                }
            }
        }
    }
    std::memcpy(ParentDirection.data(), Direction.data(), size);
    if (passes > 0) {
        SmoothAlongEdges(band, w, h, passes);
    }
}

void CDenoiseBands::UpdateParentMask(const uint8_t* band, int w, int h)
{
    const size_t size = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < size; ++i) {
        ParentMask[i] = band[i] != 127 && EdgeMarks[i] != 0 ? 255 : 0;
    }
}

void CDenoiseBands::DenoiseChromaBand(int w, int h, uint8_t* band, double structure)
{
    MeasureNeighbourhoods(w, h, T1.data());
    const int limit = FloorOfLimit(structure * 10000.0);
    const uint8_t* distance = CDenoiseLookupTables::Instance().DistanceFrom127();
    const size_t size = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < size; ++i) {
        if (S1[i] * Coh[i] < limit && distance[band[i]] < T1[i]) {
            band[i] = 127;
        }
    }
}

} // namespace Image
