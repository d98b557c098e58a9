// The image size limit of the image core.
#include "imagelimits.h"
#include <string>
#include <gesso/image.h>
#include <loamobj/errors.h>

namespace Gesso {

// Decides whether an image size is acceptable and turns a refusal into an error naming the size
// and the limit. Bitonal images are limited by their sides alone, gray and RGB ones also by total
// bytes. Zero sides pass.
bool ImageSizeAllowed(int colority, int64_t width, int64_t height)
{
    if (width < 0 || height < 0) {
        return false;
    }
    if (colority == Image::C_BW) {
        return width <= kMaxBitonalSide && height <= kMaxBitonalSide;
    }
    // The sides first: their product is taken only once it cannot overflow.
    if (width > kMaxPixelSide || height > kMaxPixelSide) {
        return false;
    }
    // One byte per gray pixel, three per RGB pixel: 20000 x 20000 passes as gray (400,000,000) but
    // not as RGB (1,200,000,000 against 1,073,741,824).
    return width * height * (colority == Image::C_RGB ? 3 : 1) <= kMaxPixelBytes;
}

void CheckImageSize(int colority, int64_t width, int64_t height)
{
    if (ImageSizeAllowed(colority, width, height)) {
        return;
    }
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    const char* limit = colority == Image::C_BW ? "bitonal sides up to 32766" : "sides up to 65535, 1 GiB of pixels";
    const LObj::CError error(L"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG");
    const LObj::CUnicodeString p1 = LObj::CUnicodeString::FromUtf8(size), p2 = LObj::CUnicodeString::FromUtf8(limit);
    LObj::GenerateCheck(error, p1, p2);
    throw LObj::CCheckError(error.Name(), p1, p2, L"");
}

} // namespace Gesso
