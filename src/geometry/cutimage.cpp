// The cut fetcher of gray and RGB images.
#include "cutimage.h"
#include <algorithm>
#include <cstring>
#include "toolset/objectmodel.h"
#include "toolset/simpletransformationbase.h"

namespace Image {

namespace {

void TakeReader(const IImage* image, LObj::CPtr<IGrayImageReader>& reader) { GetGrayReader(image, reader); }
void TakeReader(const IImage* image, LObj::CPtr<IRGBImageReader>& reader) { GetRGBReader(image, reader); }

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

} // namespace

template <class TFetcher, class TReader, class TWriter, class TColor>
CCutImage<TFetcher, TReader, TWriter, TColor>::CCutImage(const IImage* image, const IRegion* region, const TColor& fill)
    : CCutImageBase(image, region), fillValue(fill)
{
    rowsPerStrip = StripRows(static_cast<int>(sizeof(TColor)) * cutRect.Width());
}

template <class TFetcher, class TReader, class TWriter, class TColor>
void CCutImage<TFetcher, TReader, TWriter, TColor>::Fetch(int row, TWriter* writer)
{
    LObj::CPtr<TReader> reader;
    TakeReader(sourceImage.Ptr(), reader);
    if (row < 0 || row >= cutRect.Height()) {
        LObj::GenerateInternalError("cutimage", 28);
    }
    const bool rectangle = region->IsRectangle();
    for (int r = StripBegin(row); r < StripEnd(row); r++) {
        const int y = cutRect.top + r;
        const TColor* source = reader->GetLine(y);
        TColor* out = writer->GetLineBuffer(r);
        if (rectangle) {
            std::memcpy(out, source + cutRect.left, sizeof(TColor) * cutRect.Width());
        } else {
            CutRow(source, region->GetLine(y), out);
        }
        reader->ReleaseLine(y);
        writer->ReleaseLine(r);
    }
}

// Source pixels under the region's runs, the fill value in the gaps; out[0] is column left.
template <class TFetcher, class TReader, class TWriter, class TColor>
void CCutImage<TFetcher, TReader, TWriter, TColor>::CutRow(const TColor* source, const int16_t* line, TColor* out) const
{
    const int left = cutRect.left;
    const int right = cutRect.right;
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
            Fill(out + (x - left), start - x, fillValue);
        }
        const int from = std::max(left, start);
        const int to = std::min(right, end);
        std::memcpy(out + (from - left), source + from, sizeof(TColor) * (to - from));
        x = end;
    }
    if (x < right) {
        Fill(out + (x - left), right - x, fillValue);
    }
}

template class CCutImage<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor>;
template class CCutImage<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor>;

} // namespace Image
