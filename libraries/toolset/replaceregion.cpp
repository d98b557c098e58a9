// The region-replacing fetcher, gray and RGB.
#include "replaceregion.h"
#include <algorithm>
#include <vector>
#include "rle/rleline.h"

namespace Image {

// Composes each output row from two images by walking the region's line, a list of start and end
// pairs closed by RLE_END. The constructors check that the region and the replacement fit the
// source; Fetch then hands FetchStrip a callback that fills one row and takes and releases the
// matching replacement line itself. The gray and RGB callback copies pixel spans, switching image
// at each run boundary, while the bitonal one reaches the same result by set operations on runs.
template <class TColor>
CReplaceRegion<TColor>::CReplaceRegion(const IImage* source, const IImage* replacement, const IRegion* region) :
    CSimpleTransformationBase(source),
    replacement(replacement),
    region(region)
{
    rowsPerStrip = CPixelTraits<TColor>::StripRows(width);
    if (!LObj::CRect(0, 0, width, height).IncludesRect(this->region->GetBoundingRect())) {
        LObj::GenerateInternalError("replaceregion", 27);
    }
    const LObj::CPtr<IImageInfo> replacementInfo = this->replacement->GetImageInfo();
    if (replacementInfo->GetWidth() != width || replacementInfo->GetHeight() != height) {
        LObj::GenerateInternalError("replaceregion", 28);
    }
}

template <class TColor> void CReplaceRegion<TColor>::Fetch(int row, typename CPixelTraits<TColor>::Writer* writer)
{
    LObj::CPtr<typename CPixelTraits<TColor>::Reader> replacementReader;
    GetImageReader(replacement.Ptr(), replacementReader);

    // Copies [from, to) of one row, clipped to the row.
    const auto copy = [this](const TColor* from, TColor* to, int begin, int end) {
        // Clipping here lets the walk below pass run ends as they stand; a span left empty, such
        // as 0 to a negative start, copies nothing.
        begin = std::max(begin, 0);
        end = std::min(end, width);
        if (begin < end) {
            std::copy(from + begin, from + end, to + begin);
        }
    };

    FetchStrip(row, writer, "replaceregion", 36, [&](const TColor* src, TColor* out, int y) {
        const int16_t* line = region->GetLine(y);
        const TColor* rep = replacementReader->GetLine(y);
        int i = 0;
        // Runs that end at or before column 0 cannot touch the row.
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
            // With width 10 and a single run 3 to 6, source 0 to 3 and replacement 3 to 6 are
            // copied here, and source 6 to 10 after the loop.
            copy(src, out, x, start);
            copy(rep, out, start, end);
            x = end;
        }
        // With no runs x is still 0 and the whole row comes from the source.
        copy(src, out, x, width);
        replacementReader->ReleaseLine(y);
    });
}

CReplaceRegionRLE::CReplaceRegionRLE(const IImage* source, const IImage* replacementImage, const IRegion* regionToTake) :
    CSimpleTransformationBase(source),
    replacement(replacementImage),
    region(regionToTake)
{
    rowsPerStrip = RLEStripRows(width);
    if (!LObj::CRect(0, 0, width, height).IncludesRect(CheckedPointer(region.Ptr())->GetBoundingRect())) {
        LObj::GenerateInternalError("replaceregion", 27);
    }
    const LObj::CPtr<IImageInfo> replacementInfo = CheckedPointer(replacement.Ptr())->GetImageInfo();
    if (replacementInfo->GetWidth() != width || replacementInfo->GetHeight() != height) {
        LObj::GenerateInternalError("replaceregion", 28);
    }
}

void CReplaceRegionRLE::Fetch(int row, IRLEImageWriter* writer)
{
    const LObj::CPtr<IRLEImageReader> replacementReader = GetRLEReader(replacement.Ptr());
    // The region's complement, the kept source runs and the taken replacement runs: one line each.
    const size_t words = 2 * static_cast<size_t>(std::max((width + 3) / 2, 8));
    // A row holds at most (width + 1) / 2 separate runs, and one more pair leaves room for the end
    // mark: width 100 gives 51 pairs, 102 words per line.
    std::vector<int16_t> scratch(3 * words);
    int16_t* complement = scratch.data();
    int16_t* kept = complement + words;
    int16_t* taken = kept + words;
    FetchStrip(row, writer, "replaceregion", 36, [&](const int16_t* sourceLine, int16_t* out, int y) {
        const int16_t* regionLine = region->GetLine(y);
        RLELineInvert(regionLine, complement, width);
        RLELineIntersection(sourceLine, complement, kept);
        RLELineIntersection(replacementReader->GetLine(y), regionLine, taken);
        // The taken runs already sit in scratch, so the replacement line can go back before the
        // union.
        replacementReader->ReleaseLine(y);
        return RLELineUnion(kept, taken, out);
    });
}

template class CReplaceRegion<CGrayColor>;
template class CReplaceRegion<CRGBColor>;

} // namespace Image
