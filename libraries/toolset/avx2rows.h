// The AVX2 roads of the toolset's row kernels, each in a file of its own built with -mavx2; their callers
// take them only where the processor has AVX2 (toolset/simdroad.h). Each gives its SSE2 twin's bytes.
// Declarations only: the AVX2 files include nothing with inline code.
#pragma once
#include <cstdint>

namespace Image {

// The first 32 * floor(n / 32) bytes of InvertBytes (toolset/invertrow.h); returns that count. src may equal dst.
int InvertBytesAvx2(const uint8_t* src, uint8_t* dst, int n);
// The boundaries of EncodeInkRow (toolset/convertimageformatimpl.h) in the first 32 * floor(width / 32)
// pixels, after the pixel before them whose blackness is previous; returns that count, the last
// blackness in previous.
int EncodeInkRowAvx2(const uint8_t* ink, int16_t*& out, int width, uint8_t threshold, unsigned& previous);
// MedianRowVector (toolset/fastmedianvector.h) thirty-two pixels a step.
void MedianRowVectorAvx2(const uint8_t* const* rows, int radius, int width, int paddedWidth, uint8_t* out,
    uint8_t* scratch);

} // namespace Image
