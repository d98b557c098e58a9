// The stroke fetchers. A distance or length past the width acts as the width, so that s - N, e + N and 2N stay
// in range whatever the parameters hold.
#include "rleimagefilters.h"
#include "rle/rleline.h"
#include "toolset/simpletransformationbase.h"

namespace Image {

namespace {

// Rewrites bitonal lines run by run to drop, fill, grow or shrink strokes. Each filter's
// constructor has the base check the image and caps its parameter at the width, while negative
// values pass through and are left to the callers. Fetch hands a line rule to FetchStrip, which
// applies it to every row of the strip holding y and gives the result to the writer. A rule reads
// start and end pairs up to RLE_END and returns the position behind its own terminator, from which
// the length follows.
inline int Clamped(int n, int width) { return std::min(n, std::max(width, 0)); }

} // namespace

CRleFiltersBase::CRleFiltersBase(const IImage* image) : sourceImage(image)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("rleimagefilters", 29);
        return;
    }
    if (image->GetColority() != C_BW) {
        LObj::GenerateInternalError("rleimagefilters", 30);
        return;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    // A line takes at most (width + 3) / 2 pairs of 4 bytes with its terminator: width 1000 gives
    // 2004 bytes and 129 rows.
    rowsPerStrip = std::max(1, 260000 / (4 * ((width + 3) / 2)));
    resultInfo = CreateImageInfoEditor()->CreateEditableCopy(info.Ptr(), false, false);
}

template <class TRule> void CRleFiltersBase::FetchStrip(int y, IRLEImageWriter* writer, int rowLine, TRule rule) const
{
    const LObj::CPtr<IRLEImageReader> reader = GetRLEReader(sourceImage.Ptr());
    if (y < 0 || y >= height) {
        LObj::GenerateInternalError("rleimagefilters", rowLine);
        return;
    }
    CheckedPointer(writer);
    const int first = y / rowsPerStrip * rowsPerStrip;
    const int end = std::min(height, first + rowsPerStrip);
    const CBitonalLineScratch scratch(2 * static_cast<size_t>(MaxRLELineWords(width)));
    int16_t* out = scratch.Data();
    for (int row = first; row < end; ++row) {
        const int16_t* line = reader->GetLine(row);
        const int16_t* lineEnd = rule(line, out);
        // The rule has written its own line to out, so the source line can go back before the
        // writer is called.
        reader->ReleaseLine(row);
        writer->PutLine(row, out, static_cast<int>(lineEnd - out));
    }
}

// With n = 2 a run 5..7 goes and 5..8 stays.
int16_t* RLELineDropShortRuns(const int16_t* line, int16_t* out, int n)
{
    for (; line[0] != RLE_END; line += 2) {
        if (line[1] - line[0] > n) {
            out[0] = line[0];
            out[1] = line[1];
            out += 2;
        }
    }
    return RLEWriteTerminator(out);
}

// An end is held back until the next gap proves longer than n. With n = 3, runs 0..5, 8..10,
// 14..20 become 0..10, 14..20; the white before the first run and after the last is not touched.
int16_t* RLELineFillShortGaps(const int16_t* line, int16_t* out, int n)
{
    if (line[0] == RLE_END) {
        return RLEWriteTerminator(out);
    }
    out[0] = line[0];
    int previousEnd = line[1];
    for (line += 2; line[0] != RLE_END; line += 2) {
        if (line[0] - previousEnd > n) {
            out[1] = static_cast<int16_t>(previousEnd);
            out += 2;
            out[0] = line[0];
        }
        previousEnd = line[1];
    }
    out[1] = static_cast<int16_t>(previousEnd);
    return RLEWriteTerminator(out + 2);
}

// Runs that touch or overlap once grown are merged. With n = 2 and width 20, runs 3..5, 9..10,
// 15..19 become 1..12, 13..20.
int16_t* RLELineExpandRuns(const int16_t* line, int16_t* out, int width, int n)
{
    if (line[0] == RLE_END) {
        return RLEWriteTerminator(out);
    }
    out[0] = static_cast<int16_t>(std::max(0, line[0] - n));
    int tentativeEnd = std::min(width, line[1] + n);
    for (line += 2; line[0] != RLE_END; line += 2) {
        if (line[0] - n > tentativeEnd) {
            out[1] = static_cast<int16_t>(tentativeEnd);
            out += 2;
            // No lower bound is needed, as this start lies past an end that is not negative.
            out[0] = static_cast<int16_t>(line[0] - n);
        }
        tentativeEnd = std::min(width, line[1] + n);
    }
    out[1] = static_cast<int16_t>(tentativeEnd);
    return RLEWriteTerminator(out + 2);
}

int16_t* RLELineContractRuns(const int16_t* line, int16_t* out, int n)
{
    for (; line[0] != RLE_END; line += 2) {
        if (line[1] - line[0] > 2 * n) {
            out[0] = static_cast<int16_t>(line[0] + n);
            out[1] = static_cast<int16_t>(line[1] - n);
            out += 2;
        }
    }
    return RLEWriteTerminator(out);
}

// The base is constructed first, so width is already known when the length is capped.
CRleBlackFilter::CRleBlackFilter(const IImage* image, int length) : CRleFiltersBase(image), maxLength(Clamped(length, width)) {}

void CRleBlackFilter::Fetch(int y, IRLEImageWriter* writer)
{
    FetchStrip(y, writer, 55, [this](const int16_t* line, int16_t* out) { return RLELineDropShortRuns(line, out, maxLength); });
}

CRleWhiteFilter::CRleWhiteFilter(const IImage* image, int length) : CRleFiltersBase(image), maxLength(Clamped(length, width)) {}

void CRleWhiteFilter::Fetch(int y, IRLEImageWriter* writer)
{
    FetchStrip(y, writer, 82, [this](const int16_t* line, int16_t* out) { return RLELineFillShortGaps(line, out, maxLength); });
}

CRleExpandStrokes::CRleExpandStrokes(const IImage* image, int n, bool keep)
    : CRleFiltersBase(image), distance(Clamped(n, width)), keepTopology(keep)
{
}

void CRleExpandStrokes::Fetch(int y, IRLEImageWriter* writer)
{
    FetchStrip(y, writer, 110, [this](const int16_t* line, int16_t* out) {
        int16_t* end = keepTopology ? RLELineWiden(line, out, width, distance) : RLELineExpandRuns(line, out, width, distance);
        // More than the 2-word terminator means at least one run; the last one sits 4 words before
        // the end.
        if (end - out > 2) {
            int16_t* last = end - 4;
            if (last[0] >= width) {
                LObj::GenerateInternalError("rleimagefilters", 128);
            }
            last[1] = static_cast<int16_t>(std::min<int>(last[1], width));
        }
        return end;
    });
}

CRleContractStrokes::CRleContractStrokes(const IImage* image, int n, bool keep)
    : CRleFiltersBase(image), distance(Clamped(n, width)), keepTopology(keep)
{
}

void CRleContractStrokes::Fetch(int y, IRLEImageWriter* writer)
{
    FetchStrip(y, writer, 149, [this](const int16_t* line, int16_t* out) {
        return keepTopology ? RLELineNarrow(line, out, distance) : RLELineContractRuns(line, out, distance);
    });
}

} // namespace Image
