// The one-region painter, bitonal, gray and RGB.
#include "regionpainter.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// Paints one region over a strip of rows without a sweep line: the region is asked for its runs on
// each row, and a row without runs comes out as the source. Gray and RGB rows are copied and then
// filled; bitonal rows are rebuilt as new runs.
const IImage* CheckedPaintSource(const IImage* source, const char* file, int line)
{
    if (source == nullptr) {
        LObj::GenerateInternalError(file, line);
    }
    return source;
}

} // namespace

template <class TColor>
CRegionPainter<TColor>::CRegionPainter(const IImage* source, const IPaintRegion* item)
    : CSimpleTransformationBase(CheckedPaintSource(source, "regionpainter", 24)), item(item),
      room(source->GetImageInfo()->GetWidth())
{
    CheckedPointer(item);
    GetImageReader(source, reader);
    rowsPerStrip = CPixelTraits<TColor>::StripRows(width);
}

template <class TColor> void CRegionPainter<TColor>::Fetch(int row, typename CPixelTraits<TColor>::Writer* writer)
{
    if (row < 0 || row >= height) {
        LObj::GenerateInternalError("regionpainter", 38);
    }
    CheckedPointer(writer);
    const IRegion* region = CheckedPointer(item->GetRegion());
    // For bitonal rows this is a bool, true for a light colour; otherwise it is the pixel to fill
    // with.
    const auto value = PaintValueOf(item->GetColor(), static_cast<const TColor*>(nullptr));
    const int end = StripEnd(row);
    for (int y = StripBegin(row); y < end; ++y) {
        const TColor* from = reader->GetLine(y);
        if constexpr (std::is_same<TColor, int16_t>::value) {
            const CBitonalLineScratch out = BitonalScratch();
            // With black at 0..10 and the region at 4..6, a light colour leaves 0..4 and 6..10,
            // while a dark one leaves 0..10.
            const int16_t* lineEnd = PaintBitonalRuns(from, region->GetLine(y), value, width, room, out.Data());
            writer->PutLine(y, out.Data(), static_cast<int>(lineEnd - out.Data()));
        } else {
            TColor* out = writer->GetLineBuffer(y);
            std::memcpy(out, from, sizeof(TColor) * static_cast<size_t>(width));
            PaintRuns(out, region->GetLine(y), width, value);
            writer->ReleaseLine(y);
        }
        // Released last, since the source line is read by both branches.
        reader->ReleaseLine(y);
    }
}

template class CRegionPainter<int16_t>;
template class CRegionPainter<CGrayColor>;
template class CRegionPainter<CRGBColor>;

} // namespace Image
