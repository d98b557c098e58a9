// Bitonal line routines of the image core: parsing with checks, and set operations on run lists.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include <gesso/types.h>

namespace Gesso {

typedef std::vector<int16_t> CLine; // runs and terminator

// Every line a store holds is followed by at least this many readable values, so that its end can be found eight
// values a step (StoredLineLength).
const size_t storedLinePadding = 8;

// The line of no pixels: a lone terminator, shared (padded as a stored line).
extern const int16_t emptyLineWords[2 + storedLinePadding];
inline const int16_t* EmptyLine() { return emptyLineWords; }

// Length in int16 values of a valid line, terminator included.
inline size_t LineLength(const int16_t* line)
{
    size_t n = 0;
    while (line[n] != Image::RLE_END) {
        n += 2;
    }
    return n + 2;
}

// Checks a line held in a buffer of capacity int16 values: strictly increasing coordinates in [low, high],
// and a terminator inside the buffer. Gives the length with the terminator, or 0 when malformed.
size_t ParseLine(const int16_t* line, size_t capacity, int low, int high);

// The length (terminator included) up to the first pair of a buffer of capacity int16 values that starts with
// the terminator's first half, or 0 when there is none. Nothing else is checked.
size_t FindLineEnd(const int16_t* line, size_t capacity);

// LineLength of a line held by a store (valid, and padded by storedLinePadding values).
size_t StoredLineLength(const int16_t* line);

// Copies a line of length int16 values (even, at least 2) to out while checking it as ParseLine does over exactly
// that length: strictly increasing coordinates in [0, width] and the terminator last. False when malformed (out
// is then partly written).
bool CopyCheckedLine(const int16_t* line, size_t length, int width, int16_t* out);
// The same check without the copy, for a line written where it is to stay.
bool CheckLine(const int16_t* line, size_t length, int width);

inline bool IsEmptyLine(const int16_t* line) { return line[0] == Image::RLE_END; }

// Appends a run to a line under construction (no terminator yet), merging a run that touches the last one.
inline void AppendRun(CLine& out, int start, int end)
{
    if (start >= end) {
        return;
    }
    if (!out.empty() && out.back() >= start) {
        if (end > out.back()) {
            out.back() = static_cast<int16_t>(end);
        }
        return;
    }
    out.push_back(static_cast<int16_t>(start));
    out.push_back(static_cast<int16_t>(end));
}

inline void Terminate(CLine& out)
{
    out.push_back(Image::RLE_END);
    out.push_back(-1);
}

// Set operations on valid lines; the result (terminated) replaces out.
void LineUnion(const int16_t* a, const int16_t* b, CLine& out);
void LineIntersection(const int16_t* a, const int16_t* b, CLine& out);
void LineSubtraction(const int16_t* a, const int16_t* b, CLine& out);
// The part of a line inside [x0, x1).
void LineClip(const int16_t* a, int x0, int x1, CLine& out);

int LineArea(const int16_t* line);
bool SameLine(const int16_t* a, const int16_t* b);

// Bytes (1 = black) from a line within [0, width), and back.
void ExpandLineToBytes(const int16_t* line, int width, uint8_t* bytes);
void EncodeBytesToLine(const uint8_t* bytes, int width, CLine& out);

} // namespace Gesso
