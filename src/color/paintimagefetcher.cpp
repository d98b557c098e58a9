// The several-region paint fetcher, bitonal, gray and RGB.
#include "paintimagefetcher.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// Paints several regions by walking the rows downwards and keeping a list of the regions active on
// the current row. The constructor hands all items to the sweep line, which fills the active list
// as it moves. Fetch then copies a row unchanged when the list is empty, or paints the active
// items over it in list order. The sweep position, active list and work lines are shared by all
// calls on one fetcher.
const IImage* CheckedPaintSource(const IImage* source)
{
    if (source == nullptr) {
        LObj::GenerateInternalError("paintimagefetcher", 21);
    }
    return source;
}

// Compares without subtracting: indices 2 and 5 give -1, equal ones 0.
int CompareByIndex(const CPaintItem& a, const CPaintItem& b) { return (a.Index > b.Index) - (a.Index < b.Index); }

} // namespace

template <class TColor>
CPaintImageFetcher<TColor>::CPaintImageFetcher(const IImage* source, const IPaintRegions* paintRegions)
    : CSimpleTransformationBase(CheckedPaintSource(source)), paintRegions(paintRegions), sweepLine(&active),
      room(source->GetImageInfo()->GetWidth())
{
    if (paintRegions == nullptr) {
        LObj::GenerateInternalError("paintimagefetcher", 34);
    }
    GetImageReader(source, reader);
    rowsPerStrip = CPixelTraits<TColor>::StripRows(width);
    LObj::CArray<CPaintItem> items;
    for (int i = 0; i < paintRegions->GetCount(); ++i) {
        const IPaintRegion* item = CheckedPointer(paintRegions->GetItem(i));
        LObj::CRect rect = CheckedPointer(item->GetRegion())->GetBoundingRect();
        // A region reaching above the image starts on row 0, as the one-region painter paints it.
        rect.top = std::max(rect.top, 0);
        // The index remembers the place in the parameter list, which the sort in Fetch needs to
        // restore the painting order.
        items.Add(CPaintItem{rect, item, i});
    }
    sweepLine.SetRegions(items);
    for (std::vector<int16_t>& line : workLines) {
        line.resize(CBitonalPaintRoom::LineWords(width));
    }
}

template <class TColor> void CPaintImageFetcher<TColor>::Fetch(int row, typename CPixelTraits<TColor>::Writer* writer)
{
    if (row < 0 || row >= height) {
        LObj::GenerateInternalError("paintimagefetcher", 56);
    }
    CheckedPointer(writer);
    const int end = StripEnd(row);
    // Any row asked for produces its whole strip, top to bottom, the direction the sweep line
    // moves in.
    for (int y = StripBegin(row); y < end; ++y) {
        const int change = sweepLine.MoveToRow(y);
        if (active.IsEmpty()) {
            CopySourceRow(y, writer);
            continue;
        }
        // Where regions overlap, the later one in the list must win, so the active list is sorted
        // again whenever a region joins it.
        if (change & SLC_Started) {
            LObj::Sort(active, &CompareByIndex);
        }
        PaintRow(y, writer);
    }
}

template <class TColor>
void CPaintImageFetcher<TColor>::CopySourceRow(int y, typename CPixelTraits<TColor>::Writer* writer)
{
    const TColor* from = reader->GetLine(y);
    if constexpr (std::is_same<TColor, int16_t>::value) {
        // The reader's own line is passed on without a copy, so it may be released only after
        // PutLine.
        writer->PutLine(y, from, 2 * RLELineWordCount(from));
    } else {
        std::memcpy(writer->GetLineBuffer(y), from, sizeof(TColor) * static_cast<size_t>(width));
        writer->ReleaseLine(y);
    }
    reader->ReleaseLine(y);
}

template <class TColor> void CPaintImageFetcher<TColor>::PaintRow(int y, typename CPixelTraits<TColor>::Writer* writer)
{
    const TColor* from = reader->GetLine(y);
    if constexpr (std::is_same<TColor, int16_t>::value) {
        std::memcpy(workLines[0].data(), from, sizeof(int16_t) * 2 * static_cast<size_t>(RLELineWordCount(from)));
        int current = 0;
        for (const CPaintItem& item : active) {
            // The null pointer is never read; its type picks the overload that gives light or
            // dark.
            const bool light = PaintValueOf(item.Item->GetColor(), static_cast<const int16_t*>(nullptr));
            PaintBitonalRuns(workLines[current].data(), item.Item->GetRegion()->GetLine(y), light, width, room,
                workLines[1 - current].data());
            current = 1 - current;
        }
        writer->PutLine(y, workLines[current].data(), 2 * RLELineWordCount(workLines[current].data()));
    } else {
        TColor* out = writer->GetLineBuffer(y);
        std::memcpy(out, from, sizeof(TColor) * static_cast<size_t>(width));
        for (const CPaintItem& item : active) {
            PaintRuns(out, item.Item->GetRegion()->GetLine(y), width,
                PaintValueOf(item.Item->GetColor(), static_cast<const TColor*>(nullptr)));
        }
        writer->ReleaseLine(y);
    }
    reader->ReleaseLine(y);
}

// The header declares these instances extern, so they must be instantiated here, where the member
// definitions are visible.
template class CPaintImageFetcher<int16_t>;
template class CPaintImageFetcher<CGrayColor>;
template class CPaintImageFetcher<CRGBColor>;

} // namespace Image
