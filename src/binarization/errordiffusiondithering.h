// Error diffusion along the rows: half of a pixel's error to its right neighbour, a quarter to each of
// the pixels below and below-left, in integer arithmetic.
#pragma once
#include <cstdint>
#include "toolset/objectmodel.h"

namespace Image {

// result: the bitonal image of the gray or RGB image, resampled first unless targetResolution is -1.
void ApplyErrorDiffusionDithering(LObj::CPtr<IImage>& result, const IImage* image, int targetResolution);
// brightness: gray image of brightness (0 black).
LObj::CPtr<IImage> CreateErrorDiffusedImage(const IImage* brightness);

// One row: errors holds, for each x, what the row above left for pixel x (all 0 before the first row) and
// receives what this row leaves for the next; mask[x] = 255 where the pixel is black, else 0.
void DiffuseRow(const uint8_t* brightness, int32_t* errors, uint8_t* mask, int width);

} // namespace Image
