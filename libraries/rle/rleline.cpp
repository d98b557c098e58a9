// Single-pass operations on bitonal lines. The terminator's 32767 stands above every coordinate,
// so the merging loops need no end test of their own.
#include "rle/rleline.h"
#include <algorithm>

// Transforms and merges lines kept as ascending [start, end) pairs. Each function reads its input
// from left to right, writes through PutRun, closes the line and returns the position behind the
// terminator, where the next line can begin. The caller must provide the room, as none of them
// checks it.
const int16_t RLE_EMPTY_LINE[2] = { Image::RLE_END, -1 };

namespace {

inline int16_t* PutRun(int16_t* out, int start, int end)
{
    out[0] = static_cast<int16_t>(start);
    out[1] = static_cast<int16_t>(end);
    return out + 2;
}

} // namespace

int16_t* RLELineInvert(const int16_t* line, int16_t* out, int width)
{
    // gapStart is where the white after the last run begins. At width 10 the runs [0, 3) and [5,
    // 8) give [3, 5) and [8, 10), with no empty gap before the run at 0.
    int gapStart = 0;
    for (; line[0] != Image::RLE_END; line += 2) {
        if (line[0] > gapStart) {
            out = PutRun(out, gapStart, line[0]);
        }
        gapStart = line[1];
    }
    if (gapStart < width) {
        out = PutRun(out, gapStart, width);
    }
    return RLEWriteTerminator(out);
}

int16_t* RLELineIntersection(const int16_t* a, const int16_t* b, int16_t* out)
{
    while (a[0] != Image::RLE_END && b[0] != Image::RLE_END) {
        // [2, 6) and [4, 9) overlap in [4, 6); then only the first run is retired, since the
        // second may still meet a later one.
        const int start = std::max(a[0], b[0]);
        const int end = std::min(a[1], b[1]);
        if (start < end) {
            out = PutRun(out, start, end);
        }
        // The run that ends first can meet nothing further; equal ends retire both.
        const int16_t endA = a[1];
        const int16_t endB = b[1];
        if (endA <= endB) {
            a += 2;
        }
        if (endB <= endA) {
            b += 2;
        }
    }
    return RLEWriteTerminator(out);
}

int16_t* RLELineUnion(const int16_t* a, const int16_t* b, int16_t* out)
{
    for (;;) {
        int start;
        int end;
        if (a[0] <= b[0]) {
            if (a[0] == Image::RLE_END) {
                break;
            }
            start = a[0];
            end = a[1];
            a += 2;
        } else {
            start = b[0];
            end = b[1];
            b += 2;
        }
        // Touching runs count: a run starting exactly at the current end joins it.
        for (;;) {
            // Each join can raise end and so bring in a run of the other line: [0, 4) meets [3,
            // 8), whose end then takes in [8, 9), giving [0, 9). A terminator lies above end and
            // stops the loop.
            if (a[0] <= end) {
                end = std::max<int>(end, a[1]);
                a += 2;
            } else if (b[0] <= end) {
                end = std::max<int>(end, b[1]);
                b += 2;
            } else {
                break;
            }
        }
        out = PutRun(out, start, end);
    }
    return RLEWriteTerminator(out);
}

int16_t* RLELineCut(const int16_t* line, int x0, int x1, int16_t* out, int shift)
{
    if (x0 >= x1) {
        return RLEWriteTerminator(out);
    }
    // The terminator test must come first: its second value, -1, would pass as an end at or before
    // x0 and carry the scan into the next line.
    while (line[0] != Image::RLE_END && line[1] <= x0) {
        line += 2;
    }
    if (line[0] != Image::RLE_END && line[0] < x0) {
        // The minimum covers a run that spans the whole cut. With x0 = 4, x1 = 10 and shift -4,
        // the runs [2, 6) and [8, 12) become [0, 2) and [4, 6).
        out = PutRun(out, x0 + shift, std::min<int>(x1, line[1]) + shift);
        line += 2;
    }
    while (line[0] != Image::RLE_END && line[1] <= x1) {
        out = PutRun(out, line[0] + shift, line[1] + shift);
        line += 2;
    }
    if (line[0] != Image::RLE_END && line[0] < x1) {
        out = PutRun(out, line[0] + shift, x1 + shift);
    }
    return RLEWriteTerminator(out);
}

int16_t* RLELineWiden(const int16_t* line, int16_t* out, int width, int d)
{
    // The loop below looks ahead to line[2], which for an empty line already lies behind its
    // terminator.
    if (line[0] == Image::RLE_END) {
        return RLEWriteTerminator(out);
    }
    int start = std::max(0, line[0] - d);
    for (; line[2] != Image::RLE_END; line += 2) {
        const int end = line[1];
        const int next = line[2];
        const int grownEnd = std::min(width, end + d);
        const int grownNext = next - d;
        if (grownNext > grownEnd) {
            out = PutRun(out, start, grownEnd);
            start = grownNext;
        } else {
            // Neighbours would meet: split the old gap and keep its middle pixel white.
            const int middle = end + (next - end) / 2;
            // With d = 2, [2, 4) and [7, 9) would grow to 6 and 5; middle is 5, so the runs become
            // [0, 5) and [6, 11) and stay separate.
            out = PutRun(out, start, middle);
            start = middle + 1;
        }
    }
    out = PutRun(out, start, std::min(width, line[1] + d));
    return RLEWriteTerminator(out);
}

int16_t* RLELineNarrow(const int16_t* line, int16_t* out, int d)
{
    for (; line[0] != Image::RLE_END; line += 2) {
        const int start = line[0];
        const int end = line[1];
        // With d = 2, [3, 10) shrinks to [5, 8), but [3, 6) would vanish and keeps its centre
        // pixel [4, 5) instead, so the number of runs does not change.
        if (end - d > start + d) {
            out = PutRun(out, start + d, end - d);
        } else {
            const int centre = start + (end - start) / 2;
            out = PutRun(out, centre, centre + 1);
        }
    }
    return RLEWriteTerminator(out);
}
