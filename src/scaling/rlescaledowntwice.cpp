// The bitonal halving fetcher. The two source lines become their union U and intersection I (each column
// counts 0, 1 or 2), and a block's count is reached from them: at least 1 where U touches the block, 4 where I
// covers it, 2 where I touches it or U covers it, 3 where I touches it and U covers it. "Touches" halves a run
// outwards ([s, e) -> [floor(s/2), ceil(e/2))), "covers" inwards ([ceil(s/2), floor(e/2))).
#include "rlescaledowntwice.h"
#include "rle/rleline.h"
#include "toolset/bitonallinescratch.h"

namespace Image {

namespace {

// The blocks each run touches; out may be line itself, since a result run never ends behind the source run it
// comes from.
int16_t* HalveOutwards(const int16_t* line, int16_t* out)
{
    int16_t* const first = out;
    for (const int16_t* run = line; run[0] != RLE_END; run += 2) {
        out = RLEPutJoinedRun(first, out, run[0] >> 1, (run[1] + 1) >> 1);
    }
    return RLEWriteTerminator(out);
}

// The blocks each run covers, out as above; a run inside one block covers none.
int16_t* HalveInwards(const int16_t* line, int16_t* out)
{
    int16_t* const first = out;
    for (const int16_t* run = line; run[0] != RLE_END; run += 2) {
        const int s = (run[0] + 1) >> 1;
        const int e = run[1] >> 1;
        if (s < e) {
            out = RLEPutJoinedRun(first, out, s, e);
        }
    }
    return RLEWriteTerminator(out);
}

} // namespace

int16_t* RLEHalveLines(const int16_t* a, const int16_t* b, int minBlackCount, int16_t* out, int16_t* scratch)
{
    // The usual blank pair of rows; with the missing row under an odd height nothing reaches 3.
    if (b[0] == RLE_END && (a[0] == RLE_END || minBlackCount > 2)) {
        return RLEWriteTerminator(out);
    }
    switch (minBlackCount) {
    case 1:
        RLELineUnion(a, b, scratch);
        return HalveOutwards(scratch, out);
    case 4:
        RLELineIntersection(a, b, scratch);
        return HalveInwards(scratch, out);
    default: {
        // U goes behind I's full length, so halving I in place cannot reach it.
        int16_t* touched = scratch;
        int16_t* covered = RLELineIntersection(a, b, touched);
        HalveOutwards(touched, touched);
        RLELineUnion(a, b, covered);
        HalveInwards(covered, covered);
        return minBlackCount == 2 ? RLELineUnion(touched, covered, out) : RLELineIntersection(touched, covered, out);
    }
    }
}

CRleScaleDownTwice::CRleScaleDownTwice(const IImage* image, int width, int height, int count)
    : sourceImage(image), resultWidth(width), resultHeight(height), minBlackCount(count)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("rlescaledowntwice", 23);
        return;
    }
    if (count < 1 || count > 4) {
        LObj::GenerateInternalError("rlescaledowntwice", 24);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    sourceWidth = info->GetWidth();
    sourceHeight = info->GetHeight();
    if (width != (sourceWidth + 1) / 2) {
        LObj::GenerateInternalError("rlescaledowntwice", 28);
        return;
    }
    if (height != (sourceHeight + 1) / 2) {
        LObj::GenerateInternalError("rlescaledowntwice", 29);
        return;
    }
}

void CRleScaleDownTwice::Fetch(int row, IRLEImageWriter* writer)
{
    if (row < 0 || row >= resultHeight) {
        LObj::GenerateInternalError("rlescaledowntwice", 40);
        return;
    }
    if (writer == nullptr) {
        LObj::GenerateInternalError("rlescaledowntwice", 41);
        return;
    }
    const LObj::CPtr<IRLEImageReader> reader = GetRLEReader(sourceImage.Ptr());
    // 0x40000 bytes of result line words a strip.
    const int rowsPerStrip = std::max(1, 262144 / (4 * ((resultWidth + 3) / 2)));
    const int first = row / rowsPerStrip * rowsPerStrip;
    const int end = std::min(resultHeight, first + rowsPerStrip);
    // The result line, then room for two source lines.
    const size_t resultValues = 2 * static_cast<size_t>(MaxRLELineWords(resultWidth));
    const CBitonalLineScratch scratch(resultValues + 4 * static_cast<size_t>(MaxRLELineWords(sourceWidth)));
    int16_t* out = scratch.Data();
    for (int r = first; r < end; ++r) {
        if (minBlackCount < 1 || minBlackCount > 4) {
            LObj::GenerateInternalError("rlescaledowntwice", 73);
            return;
        }
        const int y = 2 * r;
        const bool second = y + 1 < sourceHeight;
        const int16_t* a = reader->GetLine(y);
        const int16_t* b = second ? reader->GetLine(y + 1) : RLE_EMPTY_LINE;
        writer->PutLine(r, out, static_cast<int>(RLEHalveLines(a, b, minBlackCount, out, out + resultValues) - out));
        reader->ReleaseLine(y);
        if (second) {
            reader->ReleaseLine(y + 1);
        }
    }
}

} // namespace Image
