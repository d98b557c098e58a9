// The region-replacing fetcher, gray and RGB.
#include "replaceregion.h"
#include <algorithm>

namespace Image {

template <class TFetcher, class TReader, class TWriter, class TColour>
CReplaceRegion<TFetcher, TReader, TWriter, TColour>::CReplaceRegion(const IImage* source, const IImage* replacement,
    const IRegion* region) :
    CSimpleTransformationBase(source),
    replacement(replacement),
    region(region)
{
    rowsPerStrip = StripRows(static_cast<int>(sizeof(TColour)) * width);
    if (!LObj::CRect(0, 0, width, height).IncludesRect(this->region->GetBoundingRect())) {
        LObj::GenerateInternalError("replaceregion", 27);
    }
    const LObj::CPtr<IImageInfo> replacementInfo = this->replacement->GetImageInfo();
    if (replacementInfo->GetWidth() != width || replacementInfo->GetHeight() != height) {
        LObj::GenerateInternalError("replaceregion", 28);
    }
}

template <class TFetcher, class TReader, class TWriter, class TColour>
void CReplaceRegion<TFetcher, TReader, TWriter, TColour>::Fetch(int row, TWriter* writer)
{
    LObj::CPtr<TReader> sourceReader;
    LObj::CPtr<TReader> replacementReader;
    GetImageReader(source.Ptr(), sourceReader);
    GetImageReader(replacement.Ptr(), replacementReader);
    if (row < 0 || row >= height) {
        LObj::GenerateInternalError("replaceregion", 36);
    }
    CheckedPointer(writer);

    // Copies [from, to) of one row, clipped to the row.
    const auto copy = [this](const TColour* from, TColour* to, int begin, int end) {
        begin = std::max(begin, 0);
        end = std::min(end, width);
        if (begin < end) {
            std::copy(from + begin, from + end, to + begin);
        }
    };

    const int last = StripEnd(row);
    for (int y = StripBegin(row); y < last; ++y) {
        const int16_t* line = region->GetLine(y);
        TColour* out = writer->GetLineBuffer(y);
        const TColour* src = sourceReader->GetLine(y);
        const TColour* rep = replacementReader->GetLine(y);

        int i = 0;
        while (line[i] != RLE_END && line[i + 1] <= 0) {
            i += 2;
        }
        int x = 0;
        for (; line[i] != RLE_END && line[i] < width; i += 2) {
            const int start = line[i];
            const int end = line[i + 1];
            if (!(start < end)) {
                LObj::GenerateInternalError("replaceregion", 55);
            }
            copy(src, out, x, start);
            copy(rep, out, start, end);
            x = end;
        }
        copy(src, out, x, width);

        sourceReader->ReleaseLine(y);
        replacementReader->ReleaseLine(y);
        writer->ReleaseLine(y);
    }
}

template class CReplaceRegion<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor>;
template class CReplaceRegion<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor>;

} // namespace Image
