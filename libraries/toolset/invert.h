// The region inversion fetcher of gray and RGB images: bytes under the region's runs become
// 255 - x, the rest of each row is copied.
#pragma once
#include <algorithm>
#include <cstring>
#include "toolset/invertrow.h"
#include "toolset/simpletransformationbase.h"

namespace Image {

template <class TFetcher, class TReader, class TWriter, class TColor>
class CInvert : public TFetcher, public CSimpleTransformationBase {
public:
    // Keeps its own clone of the region, which must lie inside the image.
    CInvert(const IImage* source, const IRegion* region) : CSimpleTransformationBase(source)
    {
        this->region = CheckedPointer(region)->Clone();
        rowsPerStrip = StripRows(static_cast<int>(sizeof(TColor)) * width);
        if (!LObj::CRect(0, 0, width, height).IncludesRect(this->region->GetBoundingRect())) {
            LObj::GenerateInternalError("invert", 26);
        }
    }

    void Fetch(int row, TWriter* writer) override
    {
        LObj::CPtr<TReader> reader;
        GetImageReader(source.Ptr(), reader);
        if (row < 0 || row >= height) {
            LObj::GenerateInternalError("invert", 33);
            return;
        }
        CheckedPointer(writer);
        const int pixelBytes = static_cast<int>(sizeof(TColor));
        for (int y = StripBegin(row); y < StripEnd(row); ++y) {
            const int16_t* line = region->GetLine(y);
            TColor* outRow = writer->GetLineBuffer(y);
            const TColor* sourceRow = reader->GetLine(y);
            const uint8_t* src = reinterpret_cast<const uint8_t*>(sourceRow);
            uint8_t* out = reinterpret_cast<uint8_t*>(outRow);
            while (line[0] != RLE_END && line[1] <= 0) {
                line += 2;
            }
            int x = 0;
            for (; line[0] != RLE_END && line[0] < width; line += 2) {
                const int start = line[0];
                const int end = line[1];
                if (start >= end) {
                    LObj::GenerateInternalError("invert", 50);
                    return;
                }
                if (start > x) {
                    std::memcpy(out + x * pixelBytes, src + x * pixelBytes, static_cast<size_t>(start - x) * pixelBytes);
                }
                const int from = std::max(start, 0);
                const int to = std::min(width, end);
                InvertBytes(src + from * pixelBytes, out + from * pixelBytes, (to - from) * pixelBytes);
                x = end;
            }
            if (x < width) {
                std::memcpy(out + x * pixelBytes, src + x * pixelBytes, static_cast<size_t>(width - x) * pixelBytes);
            }
            reader->ReleaseLine(y);
            writer->ReleaseLine(y);
        }
    }

private:
    LObj::CPtr<IRegion> region;
};

typedef CInvert<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor> CInvertGray;
typedef CInvert<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor> CInvertRGB;

} // namespace Image
