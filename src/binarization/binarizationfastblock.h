// Per-block statistics and per-row run output of the block-threshold binarizer, with scalar and SSE2 forms.
#pragma once
#include <cstdint>
#include <gesso/types.h>

namespace Image {

const int BinarizationBlockSize = 32;
// Entry n of the root table is floor(sqrt(n)); 8-bit variances stay below its size.
const int BinarizationSqrtTableSize = 16384;

struct CBlockInfo {
    int32_t Threshold = 128;
    int32_t Deviation = 0;
    int32_t CellDeviation = 0;
    int32_t Mean = 0;
    int32_t Asymmetry = 0;
    int32_t HorizontalVariation = 0;
    int32_t VerticalVariation = 0;
    int32_t LocalDeviation = 0;
    bool IsContrast = false;
    bool IsAnisotropic = false;
    bool HasThreshold = false;
};

void FillBinarizationSqrtTable(int32_t table[BinarizationSqrtTableSize]);

// Mean, deviation and 4x4-cell statistics of the w x h pixels at column x0 of rows[0 .. h - 1].
void MeasureBlock(const uint8_t* const* rows, int x0, int w, int h, const int32_t* sqrtTable, CBlockInfo& block);
// The same of a full 32 x 32 block: the vector road, and the plain one it must match.
void MeasureFullBlock(const uint8_t* const* rows, int x0, const int32_t* sqrtTable, CBlockInfo& block);
void MeasureFullBlockScalar(const uint8_t* const* rows, int x0, const int32_t* sqrtTable, CBlockInfo& block);

// Writes the bitonal line of one gray row: pixels above their block's threshold are black.
// Full 32-pixel spans compare against the threshold clamped to 0 .. 255; a last narrower span does not clamp.
// Returns the position just past the terminator. The vector road gives the very runs of the plain one.
int16_t* BinarizeRow(const uint8_t* row, const CBlockInfo* blockRow, int16_t* out, int width);
int16_t* BinarizeRowScalar(const uint8_t* row, const CBlockInfo* blockRow, int16_t* out, int width);

} // namespace Image
