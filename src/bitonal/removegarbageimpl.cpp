// Row fetcher of garbage removal. Each strip is built afresh from at most N rows above it, so strips come out
// the same in any order: an area of at most N pixels that touches a row lies within N - 1 rows of it, and one
// reaching beyond the rows read already shows more than N pixels.
#include "removegarbageimpl.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include "connectedareabuilder.h"
#include "toolset/objectmodel.h"
#include "removegarbageconnectedarea.h"
#include "rle/rleline.h"

namespace Image {

namespace {

// Rows whose records are kept behind the row being written before they are dropped from the buffer.
const int KeptRows = 51;

typedef CConnectedAreaBuilder<CRemoveGarbageConnectedArea> CBuilder;

// Feeds one source row to the builder, whose buffer holds room for capacity records; the records of every
// row stay pointed at their final areas.
class CWindowFeeder {
public:
    CWindowFeeder(IRLEImageReader* reader, CBuilder& builder, int capacity, int firstRow)
        : reader(reader), builder(builder), capacity(capacity), firstRow(firstRow), lastRow(firstRow - 1)
    {
    }

    void Feed(int row, int overflowLine)
    {
        const int16_t* line = reader->GetLine(row);
        if (builder.GetBufferPosition() + RLELineWordCount(line) > capacity) {
            reader->ReleaseLine(row);
            LObj::GenerateInternalError("removegarbageimpl", overflowLine);
        }
        rowStarts.push_back(builder.GetBufferPosition());
        builder.AddLine(line);
        reader->ReleaseLine(row);
        if (builder.HasMergedAreas()) {
            builder.ResolveMergedAreas();
        }
        lastRow = row;
    }

    // Drops the records of the rows before row from the buffer.
    void DropRowsBefore(int row)
    {
        const int rows = row - firstRow;
        const int records = rowStarts[rows];
        builder.RemoveFrontRecords(records);
        rowStarts.erase(rowStarts.begin(), rowStarts.begin() + rows);
        for (int& start : rowStarts) {
            start -= records;
        }
        firstRow = row;
    }

    int FirstRow() const { return firstRow; }
    int LastRow() const { return lastRow; }
    int RowStart(int row) const { return rowStarts[row - firstRow]; }

private:
    IRLEImageReader* reader;
    CBuilder& builder;
    int capacity;
    int firstRow;
    int lastRow;
    std::vector<int> rowStarts;
};

} // namespace

CRemoveGarbageImpl::CRemoveGarbageImpl(const IImage* image, const IRegion* region, int garbageSize)
    : CRegionTransformationBase(image, region, "removegarbageimpl", 96, 99), garbageSize(garbageSize)
{
    if (garbageSize < 1) {
        LObj::GenerateInternalError("removegarbageimpl", 101);
    }
    if (image->GetColority() != C_BW) {
        LObj::GenerateInternalError("removegarbageimpl", 102);
    }
    RemoveGarbageAreaPool.AddUser();
}

CRemoveGarbageImpl::~CRemoveGarbageImpl()
{
    RemoveGarbageAreaPool.RemoveUser();
}

void CRemoveGarbageImpl::Fetch(int y, IRLEImageWriter* writer)
{
    const LObj::CPtr<IRLEImageReader> reader = GetRLEReader(source.Ptr());
    if (y < 0 || y >= height) {
        LObj::GenerateInternalError("removegarbageimpl", 126);
    }
    CheckedPointer(writer);
    const int y0 = StripBegin(y);
    const int y1 = StripEnd(y);
    const int start = std::max(0, y0 - garbageSize);
    if (y0 >= y1) {
        LObj::GenerateInternalError("removegarbageimpl", 129);
    }
    if (start > y0) {
        LObj::GenerateInternalError("removegarbageimpl", 130);
    }

    // Sized for the widest line on every row the buffer can hold; rows beyond the image are never read.
    const int64_t windowRows = std::min(garbageSize, height) + KeptRows + 1;
    const int capacity = static_cast<int>(std::max<int64_t>(1024, MaxRLELineWords(width) * windowRows));
    const std::unique_ptr<CConnectedAreaRun[]> records(new CConnectedAreaRun[capacity]);
    LObj::CTreeBase areas;
    // Complete areas, kept until the records that point to them leave the buffer.
    LObj::CTreeBase setAside;
    CBuilder builder(areas, width, records.get(), start);
    CWindowFeeder feeder(reader.Ptr(), builder, capacity, start);
    for (int row = start; row <= y0; ++row) {
        feeder.Feed(row, 161);
    }
    for (auto* area = static_cast<CConnectedArea*>(areas.GetFirst()); area != nullptr;) {
        CConnectedArea* next = area->GetNext();
        if (area->Rect.bottom != y0 + 1) {
            setAside.AddLast(area);
        }
        area = next;
    }

    const CBitonalLineScratch scratch = BitonalScratch();
    int16_t* line = scratch.Data();
    for (int row = y0; row < y1; ++row) {
        if (row - feeder.FirstRow() > KeptRows) {
            feeder.DropRowsBefore(row);
            setAside.DeleteAll();
        }
        // In 64 bits: a size near the int limit reaches past the page, which ends the reach.
        const int lastNeeded = static_cast<int>(std::min<int64_t>(height - 1, int64_t(row) + garbageSize));
        while (feeder.LastRow() < lastNeeded) {
            feeder.Feed(feeder.LastRow() + 1, 189);
        }
        int16_t* out = line;
        for (const CConnectedAreaRun* record = records.get() + feeder.RowStart(row); !record->IsTerminator(); ++record) {
            CConnectedArea* area = record->Area;
            if (area->Rect.bottom == row + 1 && area->GetParent() != &setAside) {
                setAside.AddLast(area);
            }
            if (area->PixelCount <= garbageSize) {
                const LObj::CRect& rect = area->Rect;
                const int cx = (rect.left + rect.right) / 2;
                const int16_t* regionRow = region->GetLine((rect.top + rect.bottom) / 2);
                while (regionRow[0] != RLE_END && regionRow[1] <= cx) {
                    regionRow += 2;
                }
                if (regionRow[0] <= cx) {
                    continue;
                }
            }
            std::memcpy(out, &record->Run, sizeof(record->Run));
            out += 2;
        }
        writer->PutLine(row, line, static_cast<int>(RLEWriteTerminator(out) - line));
    }
}

} // namespace Image
