// Row fetcher of the pimple filter: one-pixel bumps and notches, and run starts and ends one column off
// the aligned edge of the rows above and below, are put right.
#include "filterpimples.h"
#include "toolset/objectmodel.h"
#include "rle/rleline.h"
#include "toolset/rlelinewindow.h"

namespace Image {

namespace {

// Colour of the pixels x - 1 .. x + 1 of a line: 0 all white, 1 all black, -1 mixed. Pixels outside the
// line's width are white. The cursor only moves forward, so queries come in non-decreasing x.
inline int WindowColour(const int16_t*& cursor, int x)
{
    while (cursor[0] != RLE_END && cursor[1] <= x - 1) {
        cursor += 2;
    }
    const int start = cursor[0];
    if (start > x + 1) {
        return 0;
    }
    return start <= x - 1 && cursor[1] >= x + 2 ? 1 : -1;
}

inline bool IsPimple(int x, const int16_t*& above, const int16_t*& below)
{
    const int colourAbove = WindowColour(above, x);
    const int colourBelow = WindowColour(below, x);
    return colourAbove >= 0 && colourBelow >= 0 && colourAbove != colourBelow;
}

inline int RunCount(const int16_t* line) { return RLELineWordCount(line) - 1; }

// Bumps dropped and notches filled; returns the number of runs written as (start, end) pairs.
int FilterBumpsAndNotches(const int16_t* line, const int16_t* above, const int16_t* below, int16_t* out)
{
    int n = 0;
    for (; line[0] != RLE_END; line += 2) {
        const int s = line[0];
        const int e = line[1];
        const bool notch = n > 0 && s - out[2 * n - 1] == 1 && IsPimple(s - 1, above, below);
        if (e == s + 1 && IsPimple(s, above, below)) {
            continue;
        }
        if (notch) {
            out[2 * n - 1] = static_cast<int16_t>(e);
        } else {
            out[2 * n] = static_cast<int16_t>(s);
            out[2 * n + 1] = static_cast<int16_t>(e);
            ++n;
        }
    }
    return n;
}

// Where a run of above and a run of below start in one column c, an output run starting one column
// off is moved to c.
void AlignStarts(const int16_t* a, int na, const int16_t* b, int nb, int16_t* out, int n)
{
    int k = 0;
    for (int ia = 0, ib = 0; ia < na && ib < nb;) {
        const int sa = a[2 * ia];
        const int sb = b[2 * ib];
        if (sa != sb) {
            sa < sb ? ++ia : ++ib;
            continue;
        }
        const int c = sa;
        while (k < n && out[2 * k] < c - 1) {
            ++k;
        }
        if (k < n) {
            const int s = out[2 * k];
            const int e = out[2 * k + 1];
            if (s == c - 1) {
                const bool gapAbove = ia > 0 && a[2 * ia - 1] == c - 1;
                const bool gapBelow = ib > 0 && b[2 * ib - 1] == c - 1;
                if (!gapAbove && !gapBelow && e - s >= 2) {
                    out[2 * k] = static_cast<int16_t>(c);
                }
            } else if (s == c + 1) {
                const bool touches = k > 0 && out[2 * k - 1] == c;
                if (!touches && a[2 * ia + 1] - c >= 2 && b[2 * ib + 1] - c >= 2) {
                    out[2 * k] = static_cast<int16_t>(c);
                }
            }
        }
        ++ia;
        ++ib;
    }
}

// The mirror image of AlignStarts, by run ends.
void AlignEnds(const int16_t* a, int na, const int16_t* b, int nb, int16_t* out, int n)
{
    int k = 0;
    for (int ia = 0, ib = 0; ia < na && ib < nb;) {
        const int ea = a[2 * ia + 1];
        const int eb = b[2 * ib + 1];
        if (ea != eb) {
            ea < eb ? ++ia : ++ib;
            continue;
        }
        const int c = ea;
        while (k < n && out[2 * k + 1] < c - 1) {
            ++k;
        }
        if (k < n) {
            const int s = out[2 * k];
            const int e = out[2 * k + 1];
            if (e == c - 1) {
                const bool touches = k + 1 < n && out[2 * k + 2] <= c;
                if (!touches && ea - a[2 * ia] >= 2 && eb - b[2 * ib] >= 2) {
                    out[2 * k + 1] = static_cast<int16_t>(c);
                }
            } else if (e == c + 1) {
                const bool gapAbove = ia + 1 < na && a[2 * ia + 2] <= c + 1;
                const bool gapBelow = ib + 1 < nb && b[2 * ib + 2] <= c + 1;
                if (!gapAbove && !gapBelow && e - s >= 2) {
                    out[2 * k + 1] = static_cast<int16_t>(c);
                }
            }
        }
        ++ia;
        ++ib;
    }
}

bool IsValidLine(const int16_t* runs, int n, int width)
{
    int previousEnd = -1;
    for (int k = 0; k < n; ++k) {
        const int s = runs[2 * k];
        const int e = runs[2 * k + 1];
        if (s < 0 || e <= s || e > width || s <= previousEnd) {
            return false;
        }
        previousEnd = e;
    }
    return true;
}

} // namespace

CFilterPimples::CFilterPimples(const IImage* image) : CSimpleTransformationBase(image)
{
    if (source->GetColority() != C_BW) {
        LObj::GenerateInternalError("filterpimples", 24);
    }
    rowsPerStrip = RLEStripRows(width);
    reader = GetRLEReader(source.Ptr());
}

void CFilterPimples::Fetch(int y, IRLEImageWriter* writer)
{
    if (y < 0 || y >= height) {
        LObj::GenerateInternalError("filterpimples", 35);
    }
    CheckedPointer(writer);
    const int y0 = StripBegin(y);
    const int y1 = StripEnd(y);
    CRLELineWindow lines(reader.Ptr(), height, y0);
    const CBitonalLineScratch scratch(2 * static_cast<size_t>(MaxRLELineWords(width)));
    int16_t* out = scratch.Data();
    for (int r = y0; r < y1; ++r) {
        if (r > y0) {
            lines.Advance();
        }
        const int16_t* above = lines.Above();
        const int16_t* below = lines.Below();
        const int aboveRuns = RunCount(above);
        const int belowRuns = RunCount(below);
        const int n = FilterBumpsAndNotches(lines.Current(), above, below, out);
        AlignStarts(above, aboveRuns, below, belowRuns, out, n);
        AlignEnds(above, aboveRuns, below, belowRuns, out, n);
        if (!IsValidLine(out, n, width)) {
            LObj::GenerateInternalError("filterpimples", 51);
        }
        writer->PutLine(r, out, static_cast<int>(RLEWriteTerminator(out + 2 * n) - out));
    }
    lines.Finish();
}

} // namespace Image
