// The AVX2 road of the recursive Gaussian's vector path (recursivegaussianavx2.cpp): the same routines as
// the SSE2 road of recursivegaussianlines.h and recursivegaussianbands.h, eight lanes a vector.
#pragma once
#include <cstdint>
#include "recursivegaussiancoefficients.h"

namespace Image {
namespace RecursiveGaussianAvx2 {

using RecursiveGaussianLines::CCoefficients;

// The vertical blocks, end a multiple of 16: 32 byte columns a step, then one step of 16 where left.
// Same arguments and results as the SSE2 routines of the same names.
void CausalBlocks(const CCoefficients<float>& k, const uint8_t* x, const uint8_t* xPrev, const float* yPrev,
    float* yPrev2, uint8_t* out, int end);
void AnticausalBlocks(const CCoefficients<float>& k, const uint8_t* x1, const uint8_t* x2, const float* yNext,
    float* yNext2, uint8_t* out, int end);
void CausalBlocksPair(const CCoefficients<float>& k, float* carried, const uint8_t* x0, const uint8_t* x1,
    float* last, float* older, uint8_t* out0, uint8_t* out1, int end);
void AnticausalBlocksPair(const CCoefficients<float>& k, float* carried, const uint8_t* x1, const uint8_t* x0,
    float* last, float* older, uint8_t* out0, uint8_t* out1, int end);

// Bands of four rows per lane group, two bands side by side in a vector: rows holds 4 * bands rows
// (bands 2, or BandsPerGroup(channels)), xs and ys width * channels * bands * 4 floats, 32-byte aligned.
int BandsPerGroup(int channels);
void SmoothBands(int channels, const CCoefficients<float>& k, uint8_t* const* rows, int bands, int width, float* xs,
    float* ys);

} // namespace RecursiveGaussianAvx2
} // namespace Image
