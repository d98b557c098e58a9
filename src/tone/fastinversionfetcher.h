// The whole-image inversion fetcher of gray and RGB images: every row inverted as one run of bytes.
#pragma once
#include "toolset/invertrow.h"
#include "toolset/simpletransformationbase.h"

namespace Image {

template <class TFetcher, class TReader, class TWriter, class TColor>
class CFastInversionFetcher : public TFetcher, public CSimpleTransformationBase {
public:
    explicit CFastInversionFetcher(const IImage* source) :
        CSimpleTransformationBase(source),
        bytesPerRow(static_cast<int>(sizeof(TColor)) * width)
    {
        rowsPerStrip = StripRows(bytesPerRow);
    }

    void Fetch(int row, TWriter* writer) override
    {
        if (row < 0 || row >= height) {
            LObj::GenerateInternalError("fastinversionfetcher", 46);
            return;
        }
        LObj::CPtr<TReader> reader;
        GetImageReader(source.Ptr(), reader);
        CheckedPointer(writer);
        for (int y = StripBegin(row); y < StripEnd(row); ++y) {
            const TColor* sourceRow = reader->GetLine(y);
            TColor* out = writer->GetLineBuffer(y);
            InvertBytes(reinterpret_cast<const uint8_t*>(sourceRow), reinterpret_cast<uint8_t*>(out), bytesPerRow);
            reader->ReleaseLine(y);
            writer->ReleaseLine(y);
        }
    }

private:
    int bytesPerRow;
};

typedef CFastInversionFetcher<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor> CFastGrayInversionFetcher;
typedef CFastInversionFetcher<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor> CFastRGBInversionFetcher;

} // namespace Image
