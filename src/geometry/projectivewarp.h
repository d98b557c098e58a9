// The projective transformation's warp: every result pixel from the 4 × 4 source pixels around the inverse
// map's position, weighted by the bicubic kernel's fixed-point table, the border pixels repeated outwards;
// positions whose nearest pixel is outside the source take the background. Every source row is held.
#pragma once
#include "tesselapi.h"

namespace Image {

// The clamp of -256 … 511 to 0 … 255 (through Clip()[v]), and for each of 257 fractions p / 256 the weights
// of the taps -1, 0, 1, 2: the Mitchell–Netravali kernel (B = C = 1/2) times 256, rounded half away from zero.
class CProjectiveTables {
public:
    CProjectiveTables();
    const uint8_t* Clip() const { return clip + 256; }
    const int32_t* Weights(int p) const { return weights[p]; }
    // The same row twice as 16-bit values, for two source rows a step.
    const int16_t* WeightPairs(int p) const { return pairs[p]; }
    static double Kernel(double x);

private:
    uint8_t clip[768];
    int32_t weights[257][4];
    alignas(16) int16_t pairs[257][8];
};

// q: the inverse matrix (result to source), row-major. The result is writable, of the result size. A source
// side below 1 is an internal error ("projectivetransformationimpl", 17).
void WarpProjectiveGray(const IImage* source, IImage* result, uint8_t background, const double q[9],
    const CProjectiveTables& tables);
void WarpProjectiveRGB(const IImage* source, IImage* result, const CRGBColor& background, const double q[9],
    const CProjectiveTables& tables);

} // namespace Image
