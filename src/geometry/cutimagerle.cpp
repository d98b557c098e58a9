// The cut fetcher of bitonal images.
#include "cutimagerle.h"
#include <vector>
#include "toolset/objectmodel.h"
#include "rle/rleimage.h"
#include "toolset/simpletransformationbase.h"

namespace Image {

CCutImageRLE::CCutImageRLE(const IImage* image, const IRegion* region, bool fillBlack)
    : CCutImageBase(image, region), fillBlack(fillBlack)
{
    rowsPerStrip = RLEStripRows(cutRect.Width());
}

void CCutImageRLE::Fetch(int row, IRLEImageWriter* writer)
{
    const LObj::CPtr<IRLEImageReader> reader = GetRLEReader(sourceImage.Ptr());
    if (row < 0 || row >= cutRect.Height()) {
        LObj::GenerateInternalError("cutimagerle", 31);
    }
    const int width = cutRect.Width();
    const int words = MaxRLELineWords(width);
    std::vector<int16_t> buffers(static_cast<size_t>(6) * words);
    int16_t* regionPart = buffers.data();
    int16_t* sourcePart = regionPart + 2 * words;
    int16_t* outside = sourcePart + 2 * words;
    const int left = cutRect.left;
    const int right = cutRect.right;
    for (int r = StripBegin(row); r < StripEnd(row); r++) {
        const int y = cutRect.top + r;
        RLELineCut(region->GetLine(y), left, right, regionPart, -left);
        RLELineCut(reader->GetLine(y), left, right, sourcePart, -left);
        int16_t* line = writer->GetLineBuffer(r);
        int16_t* end = nullptr;
        if (fillBlack) {
            RLELineInvert(regionPart, outside, width);
            end = RLELineUnion(sourcePart, outside, line);
        } else {
            end = RLELineIntersection(sourcePart, regionPart, line);
        }
        writer->SetLineEnd(r, end);
        reader->ReleaseLine(y);
        writer->ReleaseLine(r);
    }
}

} // namespace Image
