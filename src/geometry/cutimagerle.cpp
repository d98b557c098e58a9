// The cut fetcher of bitonal images.
#include "cutimagerle.h"
#include <vector>
#include "rle/rleimage.h"

namespace Image {

// Cuts bitonal lines by combining run lists. The constructor leaves cloning and checking the
// region to the base, then sizes strips by the cut width. Fetch gives FetchStrip a line step and a
// row mapping, so result row r comes from source line top + r.
CCutImageRLE::CCutImageRLE(const IImage* image, const IRegion* region, bool fillBlack)
    : CCutImageBase(image, region), fillBlack(fillBlack)
{
    rowsPerStrip = RLEStripRows(cutRect.Width());
}

void CCutImageRLE::Fetch(int row, IRLEImageWriter* writer)
{
    const int width = cutRect.Width();
    const int words = MaxRLELineWords(width);
    std::vector<int16_t> buffers(static_cast<size_t>(6) * words);
    int16_t* regionPart = buffers.data();
    int16_t* sourcePart = regionPart + 2 * words;
    int16_t* outside = sourcePart + 2 * words;
    const int left = cutRect.left;
    const int right = cutRect.right;
    const int top = cutRect.top;
    FetchStrip(
        row, writer, "cutimagerle", 31,
        [&](const int16_t* line, int16_t* out, int r) {
            // Shifting by -left puts both parts in result coordinates: with left 100, run [120,
            // 150) becomes [20, 50).
            RLELineCut(region->GetLine(top + r), left, right, regionPart, -left);
            RLELineCut(line, left, right, sourcePart, -left);
            // Union with the region's complement blackens everything outside it; intersection
            // leaves that white.
            if (fillBlack) {
                RLELineInvert(regionPart, outside, width);
                return RLELineUnion(sourcePart, outside, out);
            }
            return RLELineIntersection(sourcePart, regionPart, out);
        },
        [top](int r) { return top + r; });
}

} // namespace Image
