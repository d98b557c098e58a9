// Row fetcher of the isolated-point filter.
#include "removeisolatedpointsimpl.h"
#include "toolset/objectmodel.h"
#include "rle/rleline.h"
#include "toolset/rlelinewindow.h"

namespace Image {

namespace {

// True when a run of the line reaches into the columns x - 1 .. x + 1; cursor only moves forward.
inline bool ReachesColumns(const int16_t*& cursor, int x)
{
    while (cursor[0] != RLE_END && cursor[1] < x) {
        cursor += 2;
    }
    return cursor[0] <= x + 1;
}

// Copies the runs of line except its isolated points inside the region row.
int16_t* FilterLine(const int16_t* line, const int16_t* above, const int16_t* below, const int16_t* regionRow,
    int16_t* out)
{
    for (; line[0] != RLE_END; line += 2) {
        const int x = line[0];
        if (line[1] == x + 1 && regionRow[0] != RLE_END) {
            while (regionRow[0] != RLE_END && regionRow[1] <= x) {
                regionRow += 2;
            }
            // A terminator's start (32767) lies beyond every x, so an exhausted region keeps the rest.
            if (regionRow[0] <= x && !ReachesColumns(above, x) && !ReachesColumns(below, x)) {
                continue;
            }
        }
        out[0] = line[0];
        out[1] = line[1];
        out += 2;
    }
    return RLEWriteTerminator(out);
}

} // namespace

CRemoveIsolatedPointsImpl::CRemoveIsolatedPointsImpl(const IImage* image, const IRegion* region)
    : CRegionTransformationBase(image, region, "removeisolatedpointsimpl", 29, 32)
{
    if (image->GetColority() != C_BW) {
        LObj::GenerateInternalError("removeisolatedpointsimpl", 34);
    }
}

void CRemoveIsolatedPointsImpl::Fetch(int y, IRLEImageWriter* writer)
{
    if (y < 0 || y >= height) {
        LObj::GenerateInternalError("removeisolatedpointsimpl", 52);
    }
    const int y0 = StripBegin(y);
    const int y1 = StripEnd(y);
    if (y0 >= y1) {
        LObj::GenerateInternalError("removeisolatedpointsimpl", 57);
    }
    CheckedPointer(writer);
    const LObj::CPtr<IRLEImageReader> reader = GetRLEReader(source.Ptr());
    CRLELineWindow lines(reader.Ptr(), height, y0);
    const CBitonalLineScratch scratch = BitonalScratch();
    int16_t* out = scratch.Data();
    for (int r = y0; r < y1; ++r) {
        if (r > y0) {
            lines.Advance();
        }
        const int16_t* end = FilterLine(lines.Current(), lines.Above(), lines.Below(), region->GetLine(r), out);
        writer->PutLine(r, out, static_cast<int>(end - out));
    }
    lines.Finish();
}

} // namespace Image
