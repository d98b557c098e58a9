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
// The box filter's row kernels (toolset/boxsmoothlanes.h): RowSums for channels 1 or 3, of the values or of
// their squares, an RGB pixel's sums as one vector; ColumnStep eight sums a step.
void BoxRowSumsAvx2(const uint8_t* v, int w, int r, int channels, bool squares, uint32_t* h);
void BoxColumnStepAvx2(uint32_t* c, const uint32_t* incoming, const uint32_t* outgoing, uint8_t* out, int n,
    uint64_t multiplier, int shift);
// NonMaximumLanes::KeptColumns and BuildLevels (toolset/nonmaximumlanes.h) 32 columns a step.
void KeptColumnsAvx2(uint16_t* bits, const uint8_t* row, const uint8_t* const* window, int windowCount,
    const uint8_t* const* later, int laterCount, int begin, int end);
void BuildLevelsAvx2(uint8_t* const* levels, int count, int last, int n);

} // namespace Image
