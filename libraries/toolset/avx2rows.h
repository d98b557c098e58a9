// The AVX2 roads of the toolset's row kernels, each in a file of its own built with -mavx2; their callers
// take them only where the processor has AVX2 (toolset/simdroad.h). Each gives its SSE2 twin's bytes.
// Declarations only: the AVX2 files include nothing with inline code.
#pragma once
#include <cstdint>

namespace Image {

struct CGrayColor;

// InvertBytes (toolset/invertrow.h), 32 bytes a step. src may equal dst.
void InvertBytesAvx2(const uint8_t* src, uint8_t* dst, int n);
// EncodeInkRow (toolset/convertimageformatimpl.h), 32 pixels a step.
int16_t* EncodeInkRowAvx2(const CGrayColor* ink, int16_t* out, int width, uint8_t threshold);

} // namespace Image
