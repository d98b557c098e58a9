// Separable recursive (second-order, Deriche) Gaussian smoothing of gray and RGB images.
// The cost per pixel does not depend on sigma; the whole result is computed inside Apply.
#pragma once
#include <cstdint>
#include "tesselapi.h"

namespace Image {

// A plain value built for one call. Images at least 16 wide and 4 high take a four-lane
// single-precision path that rounds to nearest; smaller ones a scalar path that truncates.
struct CRecursiveGaussian {
    explicit CRecursiveGaussian(double sigma);

    // A new writable image of the source's colority and image info, fully smoothed.
    LObj::CPtr<IImage>& Apply(LObj::CPtr<IImage>& result, const IImage* image);
    // The same call under the name its older callers use.
    LObj::CPtr<IImage>& Smooth(LObj::CPtr<IImage>& result, const IImage* image) { return Apply(result, image); }

    // Single-precision roundings of the double coefficients below, in the same order.
    float A0f, A1f, A2f, A3f, B1f, B2f, CausalGainf, AnticausalGainf;
    double A0, A1, A2, A3, B1, B2, CausalGain, AnticausalGain;
    // Set by construction; Apply leaves it telling which path it took.
    uint8_t UseVectorPath;
};

} // namespace Image
