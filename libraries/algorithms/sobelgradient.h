// Sobel gradient planes of one byte plane for the denoise family: a magnitude plane (floor of the root of
// gx^2 + gy^2, at most 99) and a direction-code plane (0..3), both through the denoise lookup tables.
// A neighbour outside the plane is the pixel itself.
#pragma once
#include <cstdint>
#include <vector>

namespace Image {

class CSobelGradient {
public:
    uint8_t* Magnitude = nullptr;
    uint8_t* Direction = nullptr;
    const uint8_t* Source = nullptr;
    int Width = 0;
    int Height = 0;
    int Stride = 0;
    bool Vector = true; // false: the scalar twin of the 8-pixel road

    // H = [1 2 1] along each row, V = [1 2 1] down each column.
    void ComputeSums();
    // gx = (V right - V left) / 4, gy = (H below - H above) / 4, truncated toward zero.
    void ComputeMagnitudeAndDirection();

private:
    std::vector<uint16_t> horizontal;
    std::vector<uint16_t> vertical;
};

// Both steps on one plane; the sums are given back on return.
void CalculateGradientMagnitudeAndDirection(uint8_t* magnitude, uint8_t* direction, const uint8_t* source,
    int width, int height, int stride);
// The same with a context whose sums are kept for its next plane (a filter's levels, strip after strip).
void CalculateGradientMagnitudeAndDirection(CSobelGradient& gradient, uint8_t* magnitude, uint8_t* direction,
    const uint8_t* source, int width, int height, int stride);

} // namespace Image
