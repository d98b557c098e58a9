// Pyramid padding: row y of the copy is source row min(y, height - 1), its tail the row's last pixel.
#include "padimagetopyramidsize.h"
#include <algorithm>
#include "objectmodel.h"

namespace Image {

// Hands back the given image when its sides already fit, and otherwise creates an enlarged gray
// image and fills it row by row through a reader and a writer.
LObj::CPtr<IImage> PadImageToPyramidSize(int width, int height, int levels, const IImage* image)
{
    // Shifting down and up clears the low bits, so only multiples compare equal. The caller then
    // shares the source image and must not treat it as a private copy.
    if (((width >> levels) << levels) == width && ((height >> levels) << levels) == height) {
        return LObj::CPtr<IImage>(const_cast<IImage*>(image));
    }
    // Rounds up: width 100 with levels 3 gives 99 + 8 = 107, then 13, then 104.
    const int paddedWidth = ((width - 1 + (1 << levels)) >> levels) << levels;
    const int paddedHeight = ((height - 1 + (1 << levels)) >> levels) << levels;
    const LObj::CPtr<IImageInfo> info = CheckedPointer(image)->GetImageInfo();
    LObj::CPtr<IImage> padded = CreateEmptyGrayImage(info.Ptr(), CSize(paddedWidth, paddedHeight), GetResolution(info.Ptr()));
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(image);
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(padded.Ptr());
    for (int y = 0; y < paddedHeight; ++y) {
        const int source = std::min(y, height - 1);
        const uint8_t* row = reinterpret_cast<const uint8_t*>(reader->GetLine(source));
        uint8_t* target = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
        std::copy(row, row + width, target);
        // Reads the last pixel, so width must be at least 1.
        std::fill(target + width, target + paddedWidth, row[width - 1]);
        reader->ReleaseLine(source);
        writer->ReleaseLine(y);
    }
    return padded;
}

} // namespace Image
