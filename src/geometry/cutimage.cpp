// The cut fetcher of gray and RGB images.
#include "cutimage.h"
#include <algorithm>
#include <cstring>

namespace Image {

namespace {

// One pixel, then copies of what is already written, doubling: a few block copies instead of a pixel loop.
template <class TColor> void Fill(TColor* out, int count, const TColor& value)
{
    out[0] = value;
    for (int done = 1; done < count;) {
        const int step = std::min(done, count - done);
        std::memcpy(out + done, out, sizeof(TColor) * step);
        done += step;
    }
}

// Source pixels under the region line's runs, fill in the gaps, for the columns [left, right) of the source
// row; out[0] is column left.
template <class TColor>
void CutRow(const TColor* source, const int16_t* line, TColor* out, int left, int right, const TColor& fill)
{
    while (line[0] != RLE_END && line[1] <= left) {
        line += 2;
    }
    int x = left;
    for (; line[0] != RLE_END && line[0] < right; line += 2) {
        const int start = line[0];
        const int end = line[1];
        if (start >= end) {
            LObj::GenerateInternalError("cutimage", 59);
        }
        if (start > x) {
            Fill(out + (x - left), start - x, fill);
        }
        const int from = std::max(left, start);
        const int to = std::min(right, end);
        std::memcpy(out + (from - left), source + from, sizeof(TColor) * (to - from));
        x = end;
    }
    if (x < right) {
        Fill(out + (x - left), right - x, fill);
    }
}

} // namespace

template <class TColor>
CCutImage<TColor>::CCutImage(const IImage* image, const IRegion* region, const TColor& fill)
    : CCutImageBase(image, region), fillValue(fill)
{
    rowsPerStrip = CPixelTraits<TColor>::StripRows(cutRect.Width());
}

template <class TColor> void CCutImage<TColor>::Fetch(int row, typename CPixelTraits<TColor>::Writer* writer)
{
    const int top = cutRect.top;
    const auto sourceRow = [top](int r) { return top + r; };
    if (region->IsRectangle()) {
        FetchStrip(
            row, writer, "cutimage", 28,
            [this](const TColor* source, TColor* out, int) {
                std::memcpy(out, source + cutRect.left, sizeof(TColor) * cutRect.Width());
            },
            sourceRow);
    } else {
        FetchStrip(
            row, writer, "cutimage", 28,
            [this](const TColor* source, TColor* out, int r) {
                CutRow(source, region->GetLine(cutRect.top + r), out, cutRect.left, cutRect.right, fillValue);
            },
            sourceRow);
    }
}

template class CCutImage<CGrayColor>;
template class CCutImage<CRGBColor>;

} // namespace Image
