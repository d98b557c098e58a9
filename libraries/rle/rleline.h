// Operations on single bitonal lines: runs of black pixels as ascending int16 (start, end) pairs
// ended by the terminator word (32767, -1). Each writes one whole line, terminator included, and
// returns the position just behind it; the caller provides the room. Nothing is checked.
#pragma once
#include <cstdint>
#include <gesso/types.h>

// The terminator (32767, -1) read as one little-endian word.
const uint32_t RLE_TERMINATOR_WORD = 0xFFFF7FFFu;

// An all-white line: the terminator alone.
extern const int16_t RLE_EMPTY_LINE[2];

inline int16_t* RLEWriteTerminator(int16_t* out)
{
    out[0] = Image::RLE_END;
    out[1] = -1;
    return out + 2;
}

// Appends [s, e) to the line begun at first and written up to out, joined with its last run when s is not beyond
// that run's end (the larger end kept); runs must come in order of their starts. Returns the new write position.
inline int16_t* RLEPutJoinedRun(int16_t* first, int16_t* out, int s, int e)
{
    if (out != first && s <= out[-1]) {
        if (e > out[-1]) {
            out[-1] = static_cast<int16_t>(e);
        }
        return out;
    }
    out[0] = static_cast<int16_t>(s);
    out[1] = static_cast<int16_t>(e);
    return out + 2;
}

// Position just behind the terminator of the line that starts at line.
inline const int16_t* RLESkipLine(const int16_t* line)
{
    while (line[0] != Image::RLE_END) {
        line += 2;
    }
    return line + 2;
}

// Words of a line, terminator included.
inline int RLELineWordCount(const int16_t* line)
{
    return static_cast<int>(RLESkipLine(line) - line) / 2;
}

// Complement inside [0, width); writes at most r + 2 words.
int16_t* RLELineInvert(const int16_t* line, int16_t* out, int width);
// Pixels black in both lines; at most ra + rb + 1 words.
int16_t* RLELineIntersection(const int16_t* a, const int16_t* b, int16_t* out);
// Pixels black in either line, touching runs joined; at most ra + rb + 1 words.
int16_t* RLELineUnion(const int16_t* a, const int16_t* b, int16_t* out);
// The part inside [x0, x1), every coordinate plus shift; x0 >= x1 gives the empty line. At most r + 1 words.
int16_t* RLELineCut(const int16_t* line, int x0, int x1, int16_t* out, int shift);
// Every run grown by d on both sides inside [0, width), one white pixel kept between neighbours.
int16_t* RLELineWiden(const int16_t* line, int16_t* out, int width, int d);
// Every run shrunk by d on both sides; a run too short keeps its centre pixel.
int16_t* RLELineNarrow(const int16_t* line, int16_t* out, int d);

// The form of the per-line operations that combine two images.
typedef int16_t* (*TRLELineOperation)(const int16_t* a, const int16_t* b, int16_t* out);
