// The gray change carried into RGB: one pass over the rows, through a clamp table of c + o - p + 255.
#include "graychangetransfer.h"
#include <algorithm>
#include <cstdint>
#include "toolset/objectmodel.h"

namespace Image {

// Moves the difference between two gray images onto a colour image in step, row by row. Sizes are
// checked before any line is read, and each line taken is released before the next row starts. The
// shift of a pixel becomes a pointer into one table, so adding and clamping cost a single lookup
// per channel. The result is assigned only after the last row.
void TransferGrayChangeToRGB(LObj::CPtr<IImage>& result, const IImage* rgbImage, const IImage* processedGray,
    const IImage* sourceGray)
{
    const LObj::CPtr<IImageInfo> info = CheckedPointer(rgbImage)->GetImageInfo();
    CheckSameSize(info.Ptr(), processedGray, "graychangetransfer", 33);
    CheckSameSize(info.Ptr(), sourceGray, "graychangetransfer", 34);
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    const LObj::CPtr<IRGBImageReader> colour = GetRGBReader(rgbImage);
    const LObj::CPtr<IGrayImageReader> processed = GetGrayReader(processedGray);
    const LObj::CPtr<IGrayImageReader> source = GetGrayReader(sourceGray);
    // Every pixel is written below, so the output needs no copy of the source's pixels.
    LObj::CPtr<IImage> out = CreateObject<IImageServices>(L"Image.ImageServices")->CreateWritableRGBImage(info.Ptr(), 4);
    const LObj::CPtr<IRGBImageWriter> writer = GetRGBWriter(out.Ptr());
    // c + o - p runs from -255 to 510, so with the offset of 255 the index spans 0 to 765.
    uint8_t clamp[766];
    for (int k = 0; k < 766; ++k) {
        clamp[k] = static_cast<uint8_t>(std::min(255, std::max(0, k - 255)));
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* c = reinterpret_cast<const uint8_t*>(colour->GetLine(y));
        const uint8_t* p = reinterpret_cast<const uint8_t*>(processed->GetLine(y));
        const uint8_t* o = reinterpret_cast<const uint8_t*>(source->GetLine(y));
        uint8_t* target = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        for (int x = 0; x < width; ++x) {
            // With o = 100 and p = 130 this points at clamp + 225: c = 20 reads clamp[245], which
            // is 0, and c = 200 reads clamp[425], which is 170.
            const uint8_t* shifted = clamp + 255 + o[x] - p[x];
            target[3 * x] = shifted[c[3 * x]];
            target[3 * x + 1] = shifted[c[3 * x + 1]];
            target[3 * x + 2] = shifted[c[3 * x + 2]];
        }
        colour->ReleaseLine(y);
        processed->ReleaseLine(y);
        source->ReleaseLine(y);
        writer->ReleaseLine(y);
    }
    result = out;
}

} // namespace Image
