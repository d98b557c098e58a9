// The top-to-bottom mirror fetcher of gray and RGB images: the row asked for is the source row at the
// same distance from the other edge, copied in one block.
#pragma once
#include <cstring>
#include "toolset/simpletransformationbase.h"

namespace Image {

template <class TFetcher, class TReader, class TWriter, class TColor>
class CMirrorImageVertically : public TFetcher, public CSimpleTransformationBase {
public:
    explicit CMirrorImageVertically(const IImage* image) : CSimpleTransformationBase(image) {}

    void Fetch(int row, TWriter* writer) override
    {
        LObj::CPtr<TReader> reader;
        GetImageReader(source.Ptr(), reader);
        if (row < 0 || row >= height) {
            LObj::GenerateInternalError("mirrorimagevertically", 42);
            return;
        }
        const int y = height - 1 - row;
        const TColor* line = reader->GetLine(y);
        std::memcpy(CheckedPointer(writer)->GetLineBuffer(row), line, sizeof(TColor) * width);
        reader->ReleaseLine(y);
        writer->ReleaseLine(row);
    }
};

typedef CMirrorImageVertically<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor>
    CMirrorGrayImageVertically;
typedef CMirrorImageVertically<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor>
    CMirrorRGBImageVertically;

} // namespace Image
