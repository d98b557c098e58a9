// Sobel gradient planes by separable sums and table look-up: no root and no arctangent per pixel.
#include "sobelgradient.h"
#include <algorithm>
#include "toolset/denoiselookuptables.h"

namespace Image {

void CSobelGradient::ComputeSums()
{
    const size_t size = static_cast<size_t>(Height) * Stride;
    horizontal.assign(size, 0);
    vertical.assign(size, 0);
    if (Width <= 0 || Height <= 0) {
        return;
    }
    for (int y = 0; y < Height; ++y) {
        const uint8_t* row = Source + static_cast<size_t>(y) * Stride;
        const uint8_t* above = y > 0 ? row - Stride : row;
        const uint8_t* below = y + 1 < Height ? row + Stride : row;
        uint16_t* h = horizontal.data() + static_cast<size_t>(y) * Stride;
        uint16_t* v = vertical.data() + static_cast<size_t>(y) * Stride;
        for (int x = 0; x < Width; ++x) {
            v[x] = static_cast<uint16_t>(above[x] + 2 * row[x] + below[x]);
        }
        if (Width == 1) {
            h[0] = static_cast<uint16_t>(4 * row[0]);
            continue;
        }
        h[0] = static_cast<uint16_t>(3 * row[0] + row[1]);
        for (int x = 1; x + 1 < Width; ++x) {
            h[x] = static_cast<uint16_t>(row[x - 1] + 2 * row[x] + row[x + 1]);
        }
        h[Width - 1] = static_cast<uint16_t>(row[Width - 2] + 3 * row[Width - 1]);
    }
}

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
        for (int x = 0; x < Width; ++x) {
            const int left = x > 0 ? x - 1 : x;
            const int right = x + 1 < Width ? x + 1 : x;
            const int gx = (v[right] - v[left]) / 4;
            const int gy = (hBelow[x] - hAbove[x]) / 4;
            magnitude[x] = root[std::min(gx * gx + gy * gy, 9999)];
            direction[x] = code[(gx + 255) + 512 * (gy + 255)];
        }
    }
}

void CalculateGradientMagnitudeAndDirection(uint8_t* magnitude, uint8_t* direction, const uint8_t* source,
    int width, int height, int stride)
{
    CSobelGradient gradient;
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
