// The AVX2 road of the min-max filter's row kernels (minmaxfilteravx2.cpp): the routines of minmaxlanes.h,
// 32 bytes a step, the same bytes as the SSE2 road.
#pragma once
#include <cstdint>

namespace Image {
namespace MinMaxFilterAvx2 {

void WindowMax(uint8_t* work, int end, int span);
void WindowMin(uint8_t* work, int end, int span);
void CombineMax(uint8_t* target, const uint8_t* const* sources, int count, int width);
void CombineMin(uint8_t* target, const uint8_t* const* sources, int count, int width);
void BlockStepMax(uint8_t* target, uint8_t* backward, uint8_t* forward, const uint8_t* row, int width);
void BlockStepMin(uint8_t* target, uint8_t* backward, uint8_t* forward, const uint8_t* row, int width);
void InvertedDifference(uint8_t* out, const uint8_t* minuend, const uint8_t* subtrahend, int width);

} // namespace MinMaxFilterAvx2
} // namespace Image
