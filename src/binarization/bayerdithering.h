// Ordered dithering with 8 x 8 Bayer threshold matrices, one drawn at random for every 8 x 8 cell.
#pragma once
#include <cstdint>
#include "toolset/objectmodel.h"

namespace Image {

const int BayerMatrixCount = 18;
const int BayerMatrixSize = 8;
typedef int32_t TBayerMatrices[BayerMatrixCount][BayerMatrixSize][BayerMatrixSize];

// Fills the 18 matrices from the base matrix: itself, its column and row reversals, its transposition and
// its quarter and half turns, each followed by its inverse 255 - entry.
void BuildBayerMatrices(TBayerMatrices& matrices);
// The process-wide table, built by the first caller; later and concurrent callers wait for it.
const TBayerMatrices& GetBayerMatrices();
// How often the process-wide table has been built (1 once it exists).
int GetBayerMatricesBuildCount();

// result: the bitonal image of the gray or RGB image, resampled first unless targetResolution is -1.
void ApplyBayerDithering(LObj::CPtr<IImage>& result, const IImage* image, int targetResolution);
// brightness: gray image of brightness (0 black); one matrix index per cell column drawn for each band.
LObj::CPtr<IImage> CreateBayerDitheredImage(const IImage* brightness);

// mask[x] = 255 where brightness[x] <= thresholds[x] (black), else 0.
void BayerRowMask(const uint8_t* brightness, const uint8_t* thresholds, uint8_t* mask, int width);
void BayerRowMaskScalar(const uint8_t* brightness, const uint8_t* thresholds, uint8_t* mask, int width);

} // namespace Image
