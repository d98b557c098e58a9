// Bitonal image transfer to and from data blocks, and the connected areas of whole images.
#include "bwimagehelper.h"
#include <cstring>
#include "connectedareabuilder.h"
#include "objectmodel.h"

namespace Image {

namespace {

// The lines of one area: the area's runs of each row from its first row, each row ended by a terminator.
struct CAreaRunsRecord {
    int32_t FirstRow = 0;
    // One past the last row holding a run, so a finished area's height is EndRow - FirstRow.
    int32_t EndRow = -1;
    LObj::CArray<uint32_t> Words;
};

} // namespace

// Adds up the lines one at a time. A blank row still costs one word for its terminator, and a row
// with two runs costs three. CopyRLEImageToData and BuildConnectedAreas size their buffers by this
// sum.
int CountRLEImageWords(const IImage* image)
{
    if (CheckedPointer(image)->GetColority() != C_BW) {
        LObj::GenerateInternalError("bwimagehelper", 238);
    }
    const int height = image->GetImageInfo()->GetHeight();
    const LObj::CPtr<IRLEImageReader> reader = GetRLEReader(image);
    int words = 0;
    for (int y = 0; y < height; ++y) {
        words += RLELineWordCount(reader->GetLine(y));
        reader->ReleaseLine(y);
    }
    return words;
}

// Fills a separate block and assigns it to data only after the validity check at the end.
void CopyRLEImageToData(CRLEImage& data, const IImage* image)
{
    if (CheckedPointer(image)->GetColority() != C_BW) {
        LObj::GenerateInternalError("bwimagehelper", 150);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int capacity = CountRLEImageWords(image);
    CRLEImage block(CRLEImageData::Create(capacity));
    // The loop below takes its row count from the block, so the size must be set before it.
    block.GetData()->SetSize(info->GetWidth(), info->GetHeight());
    const LObj::CPtr<IRLEImageReader> reader = GetRLEReader(image);
    int16_t* out = block.GetLines();
    int room = capacity;
    for (int y = 0; y < block.GetHeight(); ++y) {
        const int16_t* line = reader->GetLine(y);
        const int words = RLELineWordCount(line);
        // The lines were counted on the same image, so they fit; a changed image gives an invalid block.
        if (words > room) {
            reader->ReleaseLine(y);
            LObj::GenerateInternalError("bwimagehelper", 168);
        }
        // A word is two int16_t, and the last word of the line is its terminator, written
        // separately. With two runs words is 3: 8 bytes are copied, then the terminator goes
        // behind the fourth int16_t.
        std::memcpy(out, line, sizeof(int16_t) * 2 * (words - 1));
        out = RLEWriteTerminator(out + 2 * (words - 1));
        room -= words;
        reader->ReleaseLine(y);
    }
    if (!block.IsValid()) {
        LObj::GenerateInternalError("bwimagehelper", 168);
    }
    data = block;
}

// The block is walked from its start: a line's position is known only by counting the words of the
// lines before it.
void CreateRLEImageFromData(LObj::CPtr<IImage>& image, CRLEImage& data, int resolution)
{
    if (data.IsEmpty()) {
        LObj::GenerateInternalError("bwimagehelper", 174);
    }
    const int width = data.GetWidth();
    const int height = data.GetHeight();
    LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    LObj::CPtr<IImage> result = services->CreateWritableBWImage(width, height, resolution);
    LObj::CPtr<IRLEImageWriter> writer = GetRLEWriter(result.Ptr());
    const int16_t* line = data.GetLines();
    for (int y = 0; y < height; ++y) {
        const int words = RLELineWordCount(line);
        // The length is given in int16_t units, terminator included.
        writer->PutLine(y, line, 2 * words);
        line += 2 * words;
    }
    image = result;
    writer.Release();
    services.Release();
    data.Release();
}

void BuildConnectedAreas(const IImage* image, LObj::CTreeBase& tree, LObj::CArray<CConnectedAreaRun>& buffer)
{
    // The count also checks that the image is bitonal. The builder gets a bare pointer into
    // buffer, so the sizing must come first and the array must not be resized while lines are
    // added.
    buffer.SetSize(CountRLEImageWords(image));
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int height = info->GetHeight();
    CConnectedAreaBuilder<CConnectedArea> builder(tree, info->GetWidth(), buffer.GetPtr());
    const LObj::CPtr<IRLEImageReader> reader = GetRLEReader(image);
    for (int y = 0; y < height; ++y) {
        builder.AddLine(reader->GetLine(y));
        reader->ReleaseLine(y);
    }
    // The two arms of a U start as separate areas and meet only on a lower row, so merges can be
    // settled only after the last line.
    if (builder.HasMergedAreas()) {
        builder.ResolveMergedAreas();
    }
}

// Works in three passes: one record per area of the tree, then a replay of the labelled runs that
// gathers each area's lines, then one region per record. Record order is tree order, and regions
// keep it.
void SplitIntoConnectedAreaRegions(const IImage* image, LObj::CArray<LObj::CPtr<IRegion>>& regions)
{
    for (int i = regions.Size() - 1; i >= 0; --i) {
        regions[i].Release();
    }
    regions.DeleteAll();

    LObj::CTreeBase tree;
    LObj::CArray<CConnectedAreaRun> buffer;
    BuildConnectedAreas(image, tree, buffer);
    const int height = image->GetImageInfo()->GetHeight();

    LObj::CArray<CAreaRunsRecord> records;
    LObj::CMap<const CConnectedArea*, int> indices;
    for (auto* node = static_cast<CConnectedArea*>(tree.GetFirst()); node != nullptr; node = node->GetNext()) {
        records.Add(CAreaRunsRecord());
        if (indices.Has(node)) {
            LObj::GenerateInternalError("bwimagehelper", 590);
        }
        indices.Set(node, records.Size() - 1);
    }

    // Areas that may still continue, so that a line's end visits these and not every area of the
    // image.
    LObj::CHashTable<const CConnectedArea*> active;
    int position = 0;
    for (int r = 0; r < height && position < buffer.Size(); ++position) {
        const CConnectedAreaRun& record = buffer[position];
        if (!record.IsTerminator()) {
            CAreaRunsRecord& area = records[indices.Get(record.Area)];
            // An area enters active once only. That is enough because a connected area has a run
            // in every row between its first and its last.
            if (area.Words.IsEmpty()) {
                area.FirstRow = r;
                active.Add(record.Area);
            }
            area.EndRow = r + 1;
            area.Words.Add(record.Run);
            continue;
        }
        // At the end of row r, an area with a run in it has EndRow r + 1 and gets its terminator;
        // any other is finished and leaves the set. An area on rows 3 and 4 has EndRow 5, so the
        // end of row 5 removes it with two lines stored.
        for (LObj::TPosition at = active.GetFirstPosition(); at != LObj::NotFound;) {
            CAreaRunsRecord& area = records[indices.Get(active.GetValue(at))];
            if (area.EndRow == r + 1) {
                area.Words.Add(CConnectedAreaRun::TerminatorWord);
                at = active.GetNextPosition(at);
            } else {
                at = active.DeleteAt(at);
            }
        }
        ++r;
    }
    // Records left over after the last row mean that the buffer and the image height disagree.
    if (position != buffer.Size()) {
        LObj::GenerateInternalError("bwimagehelper", 623);
    }

    for (int i = 0; i < records.Size(); ++i) {
        const CAreaRunsRecord& area = records[i];
        LObj::CPtr<IRegion> region = CreateRegion();
        // Runs keep their image columns, so the offset moves the region down only.
        region->SetLines(reinterpret_cast<const int16_t*>(area.Words.GetPtr()), area.EndRow - area.FirstRow,
            LObj::CPoint(0, area.FirstRow));
        regions.Add(region);
    }
}

} // namespace Image
