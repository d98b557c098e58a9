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

template <class TFetcher, class TReader, class TWriter, class TColor>
class CMirrorImageHorizontally : public TFetcher, public CSimpleTransformationBase {
public:
    explicit CMirrorImageHorizontally(const IImage* image) : CSimpleTransformationBase(image)
    {
        rowsPerStrip = StripRows(static_cast<int>(sizeof(TColor)) * width);
    }

    void Fetch(int row, TWriter* writer) override
    {
        LObj::CPtr<TReader> reader;
        GetImageReader(source.Ptr(), reader);
        if (row < 0 || row >= height) {
            LObj::GenerateInternalError("mirrorimagehorizontally", 45);
            return;
        }
        CheckedPointer(writer);
        for (int y = StripBegin(row); y < StripEnd(row); ++y) {
            ReversePixels(reader->GetLine(y), writer->GetLineBuffer(y), width);
            reader->ReleaseLine(y);
            writer->ReleaseLine(y);
        }
    }
};

typedef CMirrorImageHorizontally<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor>
    CMirrorGrayImageHorizontally;
typedef CMirrorImageHorizontally<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor>
    CMirrorRGBImageHorizontally;

} // namespace Image
