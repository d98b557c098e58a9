// The AVX2 road of colour to gray with Q15 weights (colortograyavx2.cpp), taken where UseAvx2() says.
#pragma once
#include <ipp/ipp.h>

namespace IppStub {

// A whole row as the SSE2 road makes it, 32 pixels a step, or nothing (returns 0) when the row is too
// short for one step. Needs weights in [0, 32767] summing to at most 32768.
int ConvertRowQ15Avx2(const Ipp8u* s, Ipp8u* d, int width, int q0, int q1, int q2);

} // namespace IppStub
