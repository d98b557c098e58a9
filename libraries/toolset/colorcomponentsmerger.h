// An RGB image as three gray planes of ink density (plane 1 = 255 - red, 2 = 255 - green, 3 = 255 - blue) and
// back, for transformers that work on gray images to treat colour channel by channel. Split then merge gives the
// source's bytes back. A plane smaller than the RGB image is an internal error.
#pragma once
#include <functional>
#include "tesselapi.h"

namespace Image {

void SplitRGBToInvertedPlanes(const IImage* rgb, IImage* plane1, IImage* plane2, IImage* plane3);
void MergeInvertedPlanesToRGB(IImage* rgb, const IImage* plane1, const IImage* plane2, const IImage* plane3);

// A writable copy of a gray image processed in place, or a new RGB image merged from the source's three
// inverted planes, each processed in place: how the gray-only transformers take colour.
LObj::CPtr<IImage> ProcessInvertedPlanes(const IImage* image, const std::function<void(IImage* plane)>& process);

// One row each way.
void SplitRGBRowToInvertedPlanes(const CRGBColor* source, int width, uint8_t* plane1, uint8_t* plane2, uint8_t* plane3);
void MergeInvertedRowsToRGB(const uint8_t* plane1, const uint8_t* plane2, const uint8_t* plane3, int width,
    CRGBColor* target);

} // namespace Image
