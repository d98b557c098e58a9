// Bitonal line routines of the image core.
#include "rleline.h"
#include <algorithm>
#include <cstring>
#include <emmintrin.h>

namespace Gesso {

// Checks, measures, combines and converts bitonal lines, which are lists of [start, end) pairs
// closed by RLE_END and -1. Data from outside a store is meant to pass a checking routine first;
// the set operations then walk their inputs pair by pair with no bounds, trusting the terminator
// to stop them. They build results through AppendRun, which drops empty runs and merges touching
// ones, so a result is again a strictly increasing line once Terminate is called. The shared empty
// line carries padding because the stored-line scan reads eight values at once.
const int16_t emptyLineWords[2 + storedLinePadding] = {Image::RLE_END, -1};

// Starting previous at low - 1 lets the first run begin at low itself. A run must start beyond the
// end of the one before: 2, 5, 7, 9 and a terminator within [0, 10] gives 6, while 2, 5, 5, 9
// gives 0 because the runs touch.
size_t ParseLine(const int16_t* line, size_t capacity, int low, int high)
{
    int previous = low - 1;
    for (size_t i = 0; i + 1 < capacity; i += 2) {
        const int start = line[i];
        const int end = line[i + 1];
        if (start == Image::RLE_END) {
            return end == -1 ? i + 2 : 0;
        }
        if (start <= previous || start < low || end <= start || end > high) {
            return 0;
        }
        previous = end;
    }
    return 0;
}

size_t FindLineEnd(const int16_t* line, size_t capacity)
{
    // Eight values a step; the terminator's first half counts only at the start of a pair (even positions,
    // bytes 0-1 of every four in the compare mask).
    const __m128i end = _mm_set1_epi16(Image::RLE_END);
    size_t i = 0;
    for (; i + 8 <= capacity; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, end)) & 0x3333;
        if (mask != 0) {
            // The mask has two bits per value, so halving the bit index gives the value index, and
            // 2 more covers the terminator. With i = 8 and the terminator at 12, the lowest set
            // bit is 8 and the result is 8 + 4 + 2 = 14.
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2 + 2;
        }
    }
    // Handles the values left over after the blocks of eight; i is still even here, so pairs stay
    // aligned.
    for (; i + 1 < capacity; i += 2) {
        if (line[i] == Image::RLE_END) {
            return i + 2;
        }
    }
    return 0;
}

// The terminator is the sole exit from the loop, so the line must have one at an even position.
// For a lone terminator the first load reads six values beyond it, within the padding.
size_t StoredLineLength(const int16_t* line)
{
    // The terminator's first half counts only at even positions (bytes 0-1 of every four in the compare mask);
    // the padding covers the last step past the terminator.
    const __m128i end = _mm_set1_epi16(Image::RLE_END);
    for (size_t i = 0;; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, end)) & 0x3333;
        if (mask != 0) {
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2 + 2;
        }
    }
}

namespace {

// The check of CopyCheckedLine, storing to out only when copying.
template <bool copying> bool CheckedLine(const int16_t* line, size_t length, int width, int16_t* out)
{
    const size_t n = length - 2; // coordinates before the terminator
    if (line[n] != Image::RLE_END || line[n + 1] != -1) {
        return false;
    }
    if (copying) {
        out[n] = Image::RLE_END;
        out[n + 1] = -1;
    }
    if (n == 0) {
        return true;
    }
    // Testing the two outer coordinates is enough for the range, given the order check that
    // follows.
    if (line[0] < 0 || line[n - 1] > width) {
        return false;
    }
    // Strictly increasing throughout, so every coordinate lies between the first and the last. Each step compares
    // eight values with their successors (and stores them); the flags are gathered once at the end.
    __m128i increasing = _mm_set1_epi16(-1);
    size_t i = 0;
    // The second load reaches line[i + 8], so nine coordinates must remain; otherwise the
    // terminator would be compared as a coordinate. For n = 10 one block compares values 0 to 7
    // with 1 to 8, and the loop below compares 8 with 9.
    for (; i + 9 <= n; i += 8) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i + 1));
        increasing = _mm_and_si128(increasing, _mm_cmplt_epi16(here, next));
        if (copying) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), here);
        }
    }
    bool good = _mm_movemask_epi8(increasing) == 0xFFFF;
    for (; i + 1 < n; ++i) {
        good &= line[i] < line[i + 1];
        if (copying) {
            out[i] = line[i];
        }
    }
    if (copying) {
        // The loops store no further than n - 2, since the last coordinate has no successor to be
        // compared with.
        out[n - 1] = line[n - 1];
    }
    return good;
}

} // namespace

bool CopyCheckedLine(const int16_t* line, size_t length, int width, int16_t* out)
{
    return CheckedLine<true>(line, length, width, out);
}

bool CheckLine(const int16_t* line, size_t length, int width) { return CheckedLine<false>(line, length, width, nullptr); }

void LineUnion(const int16_t* a, const int16_t* b, CLine& out)
{
    out.clear();
    size_t i = 0, j = 0;
    while (a[i] != Image::RLE_END || b[j] != Image::RLE_END) {
        // Takes the run that starts first, so AppendRun receives starts in ascending order, as its
        // merging needs. [1, 4) and [3, 6) become [1, 6). The end tests come first so that a
        // terminator is not compared as a coordinate.
        if (b[j] == Image::RLE_END || (a[i] != Image::RLE_END && a[i] <= b[j])) {
            AppendRun(out, a[i], a[i + 1]);
            i += 2;
        } else {
            AppendRun(out, b[j], b[j + 1]);
            j += 2;
        }
    }
    Terminate(out);
}

void LineIntersection(const int16_t* a, const int16_t* b, CLine& out)
{
    out.clear();
    size_t i = 0, j = 0;
    while (a[i] != Image::RLE_END && b[j] != Image::RLE_END) {
        const int start = std::max(a[i], b[j]);
        const int end = std::min(a[i + 1], b[j + 1]);
        // Runs that do not overlap give start >= end, which AppendRun drops.
        AppendRun(out, start, end);
        // The run that ends first cannot meet anything later in the other line. For [0, 5) and [3,
        // 8) the result is [3, 5) and a moves on.
        if (a[i + 1] < b[j + 1]) {
            i += 2;
        } else {
            j += 2;
        }
    }
    Terminate(out);
}

void LineSubtraction(const int16_t* a, const int16_t* b, CLine& out)
{
    out.clear();
    size_t j = 0;
    for (size_t i = 0; a[i] != Image::RLE_END; i += 2) {
        int start = a[i];
        const int end = a[i + 1];
        // Runs of b that end at or before start can cut neither this run of a nor a later one, so
        // j never has to go back.
        while (b[j] != Image::RLE_END && b[j + 1] <= start) {
            j += 2;
        }
        // A separate index is used because one run of b may reach over several runs of a, and the
        // next of them must see it again.
        size_t k = j;
        while (start < end && b[k] != Image::RLE_END && b[k] < end) {
            AppendRun(out, start, b[k]);
            // For [0, 10) minus [2, 4) and [6, 12), start goes from 0 to 4 to 12, leaving [0, 2)
            // and [4, 6); the final append of [12, 10) is dropped.
            start = std::max(start, static_cast<int>(b[k + 1]));
            k += 2;
        }
        AppendRun(out, start, end);
    }
    Terminate(out);
}

void LineClip(const int16_t* a, int x0, int x1, CLine& out)
{
    out.clear();
    for (size_t i = 0; a[i] != Image::RLE_END; i += 2) {
        AppendRun(out, std::max<int>(a[i], x0), std::min<int>(a[i + 1], x1));
    }
    Terminate(out);
}

int LineArea(const int16_t* line)
{
    int area = 0;
    for (size_t i = 0; line[i] != Image::RLE_END; i += 2) {
        area += line[i + 1] - line[i];
    }
    return area;
}

bool SameLine(const int16_t* a, const int16_t* b)
{
    const size_t n = LineLength(a);
    // Valid lines have no touching runs, so equal pixels mean equal values and a plain memory
    // comparison suffices.
    return n == LineLength(b) && std::memcmp(a, b, n * sizeof(int16_t)) == 0;
}

void ExpandLineToBytes(const int16_t* line, int width, uint8_t* bytes)
{
    std::memset(bytes, 0, static_cast<size_t>(std::max(width, 0)));
    for (size_t i = 0; line[i] != Image::RLE_END; i += 2) {
        const int start = std::max<int>(line[i], 0);
        const int end = std::min<int>(line[i + 1], width);
        if (start < end) {
            std::memset(bytes + start, 1, static_cast<size_t>(end - start));
        }
    }
}

void EncodeBytesToLine(const uint8_t* bytes, int width, CLine& out)
{
    out.clear();
    int x = 0;
    while (x < width) {
        while (x < width && bytes[x] == 0) {
            ++x;
        }
        const int start = x;
        while (x < width && bytes[x] != 0) {
            ++x;
        }
        // Trailing zero bytes bring x to width with no run begun; the test keeps an empty run out
        // of the line.
        if (start < x) {
            out.push_back(static_cast<int16_t>(start));
            out.push_back(static_cast<int16_t>(x));
        }
    }
    Terminate(out);
}

} // namespace Gesso
