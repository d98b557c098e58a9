// The pixel replacement fetcher, gray and RGB.
#include "replacepixelsimagefetcher.h"
#include <algorithm>
#include <cstring>
#include "rle/rleline.h"

namespace Image {

// Paints coloured rectangles into a gray or RGB image wherever a bitonal mask has selected runs.
// The constructor checks source and mask and turns the paint regions into flat rectangle records
// once. Fetch then walks the rows of one strip and moves the sweep line first, so that activeRects
// holds the rectangles of that row. Rows without any are copied; the others are copied and then
// painted over in item order. The sweep line and activeRects live on between calls.
LObj::CArray<CReplaceRegionRect> CollectRegionRects(const IPaintRegions* regions, int width, int height)
{
    if (regions == nullptr) {
        LObj::GenerateInternalError("replacepixelsimagefetcher", 90);
        return {};
    }
    LObj::CArray<CReplaceRegionRect> records;
    const LObj::CRect image(0, 0, width, height);
    for (int i = 0; i < regions->GetCount(); ++i) {
        const IPaintRegion* item = CheckedPointer(regions->GetItem(i));
        const CColor colour = item->GetColor();
        LObj::CArray<LObj::CRect> rects;
        CheckedPointer(item->GetRegion())->GetRects(rects);
        for (const LObj::CRect& rect : rects) {
            // Rectangles beyond the image would paint outside its rows; an expansion wider than the image
            // paints no more than the image's width and must not overflow s - d or e + d.
            const LObj::CRect clipped(std::max(rect.left, image.left), std::max(rect.top, image.top),
                std::min(rect.right, image.right), std::min(rect.bottom, image.bottom));
            // A negative expansion counts as 0; on a width of 1000, 5000 becomes 1000.
            const int expansion = std::min(std::max(item->GetExpansion(), 0), width);
            // All rectangles of an item share i, which later decides the painting order. One lying
            // beside the image ends up with left at or past right, and the a < b test in
            // ReplaceRow then paints nothing for it.
            records.Add(CReplaceRegionRect{clipped, CRGBColor{colour.Blue, colour.Green, colour.Red}, colour.InkDensity,
                expansion, i});
        }
    }
    return records;
}

namespace {

// Indices are not negative, so the difference cannot overflow. Rectangles of one item compare
// equal, and their order does not matter because they carry the same colour.
int CompareByItem(const CReplaceRegionRect& a, const CReplaceRegionRect& b) { return a.ItemIndex - b.ItemIndex; }

} // namespace

template <class TReader, class TWriter, class TFetcher, class TColor>
CReplacePixelsImageFetcher<TReader, TWriter, TFetcher, TColor>::CReplacePixelsImageFetcher(const IImage* source,
    const IImage* mask, const IPaintRegions* regions, bool black)
    : sourceImage(source), maskImage(mask), useBlack(black), sweepLine(&activeRects)
{
    if (source == nullptr || source->GetColority() == C_BW) {
        LObj::GenerateInternalError("replacepixelsimagefetcher", 63);
        return;
    }
    if (mask == nullptr || mask->GetColority() != C_BW) {
        LObj::GenerateInternalError("replacepixelsimagefetcher", 64);
        return;
    }
    GetImageReader(source, sourceReader);
    maskReader = GetRLEReader(mask);
    const LObj::CPtr<IImageInfo> info = source->GetImageInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    // A mask of another size would be read outside its rows.
    const LObj::CPtr<IImageInfo> maskInfo = mask->GetImageInfo();
    if (maskInfo->GetWidth() != width || maskInfo->GetHeight() != height) {
        LObj::GenerateInternalError("replacepixelsimagefetcher", 65);
        return;
    }
    // About 260000 bytes of pixels per strip: 1-byte gray pixels at width 1000 give 260 rows. The
    // inner max avoids dividing by zero, the outer one keeps at least one row.
    rowsPerStrip = std::max(1, 260000 / std::max(1, static_cast<int>(sizeof(TColor)) * width));
    sweepLine.SetRegions(CollectRegionRects(regions, width, height));
    // Room for the worst inverted line: width 5 can hold 3 one-pixel runs plus the terminator, 4
    // pairs or 8 words.
    rowBuffer.resize(2 * static_cast<size_t>((width + 3) / 2));
}

template <class TReader, class TWriter, class TFetcher, class TColor>
void CReplacePixelsImageFetcher<TReader, TWriter, TFetcher, TColor>::Fetch(int y, TWriter* writer)
{
    if (y < 0 || y >= height) {
        LObj::GenerateInternalError("replacepixelsimagefetcher", 116);
        return;
    }
    CheckedPointer(writer);
    // With 260 rows per strip, y = 300 starts at row 260, so any y of a strip yields the same
    // rows.
    const int first = y / rowsPerStrip * rowsPerStrip;
    const int end = std::min(height, first + rowsPerStrip);
    for (int r = first; r < end; ++r) {
        const TSweepLineChange change = sweepLine.MoveToRow(r);
        if (activeRects.IsEmpty()) {
            CopySourceRow(r, writer);
        } else {
            ReplaceRow(r, change, writer);
        }
    }
}

template <class TReader, class TWriter, class TFetcher, class TColor>
void CReplacePixelsImageFetcher<TReader, TWriter, TFetcher, TColor>::CopySourceRow(int row, TWriter* writer)
{
    const TColor* from = sourceReader->GetLine(row);
    std::memcpy(writer->GetLineBuffer(row), from, sizeof(TColor) * static_cast<size_t>(width));
    sourceReader->ReleaseLine(row);
    writer->ReleaseLine(row);
}

template <class TReader, class TWriter, class TFetcher, class TColor>
void CReplacePixelsImageFetcher<TReader, TWriter, TFetcher, TColor>::ReplaceRow(int row, TSweepLineChange change,
    TWriter* writer)
{
    const int16_t* maskLine = maskReader->GetLine(row);
    const int16_t* runs = maskLine;
    // Inverting turns the white gaps into runs, so the loop below serves both selections.
    if (!useBlack) {
        RLELineInvert(maskLine, rowBuffer.data(), width);
        runs = rowBuffer.data();
    }
    const TColor* from = sourceReader->GetLine(row);
    TColor* out = writer->GetLineBuffer(row);
    std::memcpy(out, from, sizeof(TColor) * static_cast<size_t>(width));
    // Later items must paint over earlier ones, so newly joined rectangles call for a sort; other
    // rows rely on the order already there.
    if (change & SLC_Started) {
        LObj::Sort(activeRects, &CompareByItem);
    }
    for (const CReplaceRegionRect& rect : activeRects) {
        const TColor colour = CPaintValue<TColor>::Of(rect);
        const int d = rect.Expansion;
        for (const int16_t* run = runs; run[0] != RLE_END; run += 2) {
            const int s = run[0], e = run[1];
            if (e < rect.Rect.left) {
                continue;
            }
            if (s >= rect.Rect.right) {
                // Runs ascend, so no later one can start inside.
                break;
            }
            const int a = std::max(s - d, rect.Rect.left), b = std::min(e + d, rect.Rect.right);
            if (a < b) {
                std::fill(out + a, out + b, colour);
            }
        }
    }
    // Not earlier, since runs points into this line when useBlack is set.
    maskReader->ReleaseLine(row);
    sourceReader->ReleaseLine(row);
    writer->ReleaseLine(row);
}

template class CReplacePixelsImageFetcher<IGrayImageReader, IGrayImageWriter, IGrayImageFetcher, CGrayColor>;
template class CReplacePixelsImageFetcher<IRGBImageReader, IRGBImageWriter, IRGBImageFetcher, CRGBColor>;

} // namespace Image
