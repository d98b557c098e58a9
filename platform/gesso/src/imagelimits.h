// The largest image the image core makes, from a file or otherwise: checked before anything is allocated.
#pragma once
#include <cstdint>

namespace Gesso {

// Bitonal lines keep 16-bit coordinates.
const int kMaxBitonalSide = 32766;
const int kMaxPixelSide = 65535;
const int64_t kMaxPixelBytes = int64_t(1) << 30;

// Whether an image of the colority and size lies within the limits (negative sides never do).
bool ImageSizeAllowed(int colority, int64_t width, int64_t height);
// Refuses an image beyond the limits with "ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG": the size asked for, then the limit.
void CheckImageSize(int colority, int64_t width, int64_t height);

} // namespace Gesso
