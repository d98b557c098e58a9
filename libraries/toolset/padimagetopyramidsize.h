// Enlarging a gray image to sides that halve evenly a given number of times, for the pyramids built on it.
#pragma once
#include "tesselapi.h"

namespace Image {

// The image itself when both sides are multiples of 2^levels, else a new writable copy (rows aligned to 4, the
// source's resolution and metadata) enlarged to the next multiples, the last column and row repeated.
LObj::CPtr<IImage> PadImageToPyramidSize(int width, int height, int levels, const IImage* image);

} // namespace Image
