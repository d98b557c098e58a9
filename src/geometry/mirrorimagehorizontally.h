// The left-to-right mirror fetcher of gray and RGB images: each fetch reverses the rows of its strip.
#pragma once
#include "toolset/simpletransformationbase.h"

namespace Image {

// out[x] = source[width - 1 - x]; source and out do not overlap.
void ReversePixels(const CGrayColor* source, CGrayColor* out, int width);
void ReversePixels(const CRGBColor* source, CRGBColor* out, int width);
// The plain per-pixel road, the reference of the vector one.
template <class TColor> void ReversePixelsScalar(const TColor* source, TColor* out, int width)
{
    for (int x = 0; x < width; ++x) {
        out[x] = source[width - 1 - x];
    }
}

template <class TColor>
class CMirrorImageHorizontally : public CPixelTraits<TColor>::Fetcher, public CSimpleTransformationBase {
public:
    explicit CMirrorImageHorizontally(const IImage* image) : CSimpleTransformationBase(image)
    {
        rowsPerStrip = CPixelTraits<TColor>::StripRows(width);
    }

    void Fetch(int row, typename CPixelTraits<TColor>::Writer* writer) override
    {
        FetchStrip(row, writer, "mirrorimagehorizontally", 45,
            [this](const TColor* source, TColor* out, int) { ReversePixels(source, out, width); });
    }
};

typedef CMirrorImageHorizontally<CGrayColor> CMirrorGrayImageHorizontally;
typedef CMirrorImageHorizontally<CRGBColor> CMirrorRGBImageHorizontally;

} // namespace Image
